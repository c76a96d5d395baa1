import QtQuick
import Ludo.Account

// The registration form.
AccountPanel {
    id: view
    property QtObject dialog
    title: L10n.text("account.register", L10n.revision)
    visible: dialog ? dialog.visible : false

    AccountField {
        objectName: "registrationName"
        width: parent.width
        u: view.u
        placeholder: L10n.text("account.register.user_name", L10n.revision)
        text: view.dialog ? view.dialog.userName : ""
        onEdited: (t) => view.dialog.userName = t
    }
    AccountField {
        objectName: "registrationMobile"
        width: parent.width
        u: view.u
        placeholder: L10n.text("account.mobile", L10n.revision)
        inputHints: Qt.ImhDialableCharactersOnly
        text: view.dialog ? view.dialog.mobileNo : ""
        onEdited: (t) => view.dialog.mobileNo = t
    }
    AccountField {
        objectName: "registrationPin"
        width: parent.width
        u: view.u
        placeholder: L10n.text("account.register.pin", L10n.revision)
        secret: true
        text: view.dialog ? view.dialog.pin : ""
        onEdited: (t) => view.dialog.pin = t
    }
    AccountField {
        objectName: "registrationReferral"
        width: parent.width
        u: view.u
        placeholder: L10n.text("account.register.referral", L10n.revision)
        text: view.dialog ? view.dialog.referral : ""
        onEdited: (t) => view.dialog.referral = t
        onEditingFinished: view.dialog.referralEditingFinished()
    }
    Text {
        width: parent.width
        visible: text.length > 0
        text: view.dialog ? L10n.localize(view.dialog.referralNote, L10n.revision) : ""
        textFormat: Text.PlainText
        color: "#75F589"
        font.pixelSize: 12 * view.u
    }
    AccountToggle {
        objectName: "registrationAgreement"
        width: parent.width
        u: view.u
        text: L10n.text("account.agree", L10n.revision)
        checked: view.dialog ? view.dialog.agreement : false
        onToggled: (on) => view.dialog.agreement = on
    }
    AccountButton {
        objectName: "registrationGetOtp"
        anchors.horizontalCenter: parent.horizontalCenter
        u: view.u
        enabled: view.dialog ? view.dialog.getOtpEnabled : false
        text: L10n.text("account.register.get_otp", L10n.revision)
        onClicked: view.dialog.getOtp()
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 10 * view.u
        AccountButton {
            u: view.u
            face: "#5b6f68"
            ink: "white"
            text: L10n.text("account.back", L10n.revision)
            onClicked: view.dialog.back()
        }
        AccountButton {
            u: view.u
            face: "#0f95e4"
            ink: "white"
            text: L10n.text("account.register.login_now", L10n.revision)
            onClicked: view.dialog.loginNow()
        }
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: view.dialog ? view.dialog.versionText : ""
        color: "#cfe8dc"
        font.pixelSize: 11 * view.u
    }
}
