import QtQuick
import Ludo.Account

// Mobile verification: the number, the code sent to it, and the note the server's answers leave.
AccountPanel {
    id: view
    property QtObject dialog
    title: L10n.text("account.verify.title", L10n.revision)
    visible: dialog ? dialog.visible : false

    AccountField {
        objectName: "verificationMobile"
        width: parent.width
        u: view.u
        placeholder: L10n.text("account.mobile", L10n.revision)
        locked: view.dialog ? view.dialog.mobileLocked : false
        text: view.dialog ? view.dialog.mobileNo : ""
        onEdited: (t) => { view.dialog.mobileNo = t; view.dialog.mobileEditingFinished() }
        onEditingFinished: view.dialog.mobileEditingFinished()
    }
    AccountButton {
        objectName: "verificationGetOtp"
        anchors.horizontalCenter: parent.horizontalCenter
        u: view.u
        enabled: view.dialog ? view.dialog.getOtpEnabled : false
        text: view.dialog ? L10n.localize(view.dialog.getOtpCaption, L10n.revision) : ""
        onClicked: view.dialog.getOtp()
    }
    AccountField {
        objectName: "verificationOtp"
        width: parent.width
        u: view.u
        placeholder: L10n.text("account.otp", L10n.revision)
        text: view.dialog ? view.dialog.otp : ""
        onEdited: (t) => { view.dialog.otp = t; view.dialog.otpEditingFinished() }
        onEditingFinished: view.dialog.otpEditingFinished()
    }
    Text {
        objectName: "verificationNote"
        width: parent.width
        visible: text.length > 0
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        text: view.dialog ? L10n.localize(view.dialog.note, L10n.revision) : ""
        textFormat: Text.PlainText
        color: view.dialog && view.dialog.noteColor.length > 0 ? view.dialog.noteColor : "white"
        font.pixelSize: 13 * view.u
    }
    Text {
        width: parent.width
        visible: text.length > 0
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        text: view.dialog ? view.dialog.developmentHint : ""
        textFormat: Text.PlainText
        color: "#ffd9a0"
        font.pixelSize: 11 * view.u
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 10 * view.u
        AccountButton { u: view.u; face: "#5b6f68"; ink: "white"; text: L10n.text("account.close", L10n.revision); onClicked: view.dialog.HideDialog() }
        AccountButton {
            objectName: "verificationVerify"
            u: view.u
            enabled: view.dialog ? view.dialog.verifyEnabled : false
            text: L10n.text("account.verify", L10n.revision)
            onClicked: view.dialog.verify()
        }
    }
}
