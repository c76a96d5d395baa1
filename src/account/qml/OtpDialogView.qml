import QtQuick
import Ludo.Account

// The OTP dialog of login and of registration: the code field, the status line, the resend
// countdown and, on a development server, where the sent code can be read.
AccountPanel {
    id: view
    property QtObject dialog
    property string actionText: L10n.text("account.login", L10n.revision)
    signal action()
    title: L10n.text("account.otp.title", L10n.revision)
    visible: dialog ? dialog.visible : false

    Text {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: L10n.text("account.otp.sent_to", L10n.revision).arg(view.dialog ? view.dialog.mobile : "")
        textFormat: Text.PlainText
        color: "#cfe8dc"
        font.pixelSize: 13 * view.u
    }
    AccountField {
        objectName: "otpField"
        width: parent.width
        u: view.u
        placeholder: L10n.text("account.otp", L10n.revision)
        maximumLength: 6
        inputHints: Qt.ImhDigitsOnly
        text: view.dialog ? view.dialog.otp : ""
        onEdited: (t) => view.dialog.otp = t
    }
    Text {
        objectName: "otpStatus"
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: view.dialog ? L10n.localize(view.dialog.countdown.statusText, L10n.revision) : ""
        color: view.dialog ? view.dialog.countdown.statusColor : "white"
        font.pixelSize: 13 * view.u
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 10 * view.u
        AccountButton {
            objectName: "otpResend"
            u: view.u
            face: "#0f95e4"
            ink: view.dialog ? view.dialog.countdown.resendColor : "white"
            enabled: view.dialog ? view.dialog.countdown.resendEnabled : false
            text: view.dialog ? L10n.localize(view.dialog.countdown.resendText, L10n.revision) : ""
            onClicked: view.dialog.resend()
        }
        AccountButton {
            objectName: "otpAction"
            u: view.u
            text: view.actionText
            onClicked: view.action()
        }
    }
    Text {
        objectName: "otpDevelopmentHint"
        width: parent.width
        visible: text.length > 0
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        text: view.dialog ? view.dialog.developmentHint : ""
        textFormat: Text.PlainText
        color: "#ffd9a0"
        font.pixelSize: 11 * view.u
    }
    AccountButton {
        anchors.horizontalCenter: parent.horizontalCenter
        u: view.u
        face: "#5b6f68"
        ink: "white"
        text: L10n.text("account.back", L10n.revision)
        onClicked: view.dialog.back()
    }
}
