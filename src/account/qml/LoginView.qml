import QtQuick
import Ludo.Account

// The login screen over the shell's background and logo: the mobile number, the agreements, the
// ways in, and the dialogs they open.
Item {
    id: view
    property QtObject controller
    readonly property real u: Math.min(width / 360, height / 640)
    readonly property bool freePlay: controller ? controller.freePlay : true

    Column {
        id: form
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height * 0.36
        width: Math.min(parent.width - 40 * view.u, 320 * view.u)
        spacing: 10 * view.u

        AccountField {
            objectName: "loginMobile"
            width: parent.width
            u: view.u
            placeholder: L10n.text("account.mobile", L10n.revision)
            inputHints: Qt.ImhDialableCharactersOnly
            text: view.controller ? view.controller.mobileNo : ""
            onEdited: (t) => view.controller.mobileNo = t
        }
        AccountButton {
            objectName: "loginButton"
            width: parent.width
            u: view.u
            text: L10n.text("account.login", L10n.revision)
            onClicked: view.controller.login()
        }
        AccountButton {
            objectName: "registerButton"
            width: parent.width
            u: view.u
            face: "#0f95e4"
            ink: "white"
            text: L10n.text("account.register", L10n.revision)
            onClicked: view.controller.registerUser()
        }
        AccountButton {
            objectName: "guestButton"
            visible: view.freePlay
            width: parent.width
            u: view.u
            face: "#ffffff"
            text: L10n.text("account.guest", L10n.revision)
            onClicked: view.controller.guest()
        }
        AccountButton {
            objectName: "googleButton"
            visible: !view.freePlay
            width: parent.width
            u: view.u
            face: "#ffffff"
            ink: "#1f1f1f"
            text: L10n.text("account.google", L10n.revision)
            onClicked: view.controller.google()
        }
        AccountToggle {
            objectName: "userAgreementToggle"
            width: parent.width
            u: view.u
            text: L10n.text("account.agree", L10n.revision)
            checked: view.controller ? view.controller.userAgreement : false
            error: view.controller ? view.controller.userAgreementError : false
            onToggled: (on) => view.controller.userAgreement = on
        }
        AccountToggle {
            objectName: "age18Toggle"
            width: parent.width
            u: view.u
            text: L10n.text("account.adult", L10n.revision)
            checked: view.controller ? view.controller.age18Agreement : false
            error: view.controller ? view.controller.age18AgreementError : false
            onToggled: (on) => view.controller.age18Agreement = on
        }
        Text {
            objectName: "googleStatus"
            width: parent.width
            visible: text.length > 0
            horizontalAlignment: Text.AlignHCenter
            text: view.controller ? L10n.localize(view.controller.googleStatus, L10n.revision) : ""
            textFormat: Text.PlainText
            color: "#ffd9a0"
            font.pixelSize: 12 * view.u
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 14 * view.u
            Repeater {
                model: [["account.contact", "contactUs"], ["account.privacy", "openPrivacyPolicy"],
                        ["account.agreement", "openUserAgreement"]]
                delegate: Text {
                    text: L10n.text(modelData[0], L10n.revision)
                    color: "#cfe8dc"
                    font.pixelSize: 12 * view.u
                    font.underline: true
                    MouseArea { anchors.fill: parent; onClicked: view.controller[modelData[1]]() }
                }
            }
        }
    }
    Text {
        objectName: "loginVersionText"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16 * view.u
        text: view.controller ? view.controller.versionText : ""
        color: "#cfe8dc"
        font.pixelSize: 13 * view.u
    }

    RegistrationView {
        objectName: "registrationDialog"
        anchors.fill: parent
        u: view.u
        dialog: view.controller ? view.controller.registration : null
    }
    OtpDialogView {
        objectName: "otpLoginDialog"
        anchors.fill: parent
        u: view.u
        dialog: view.controller ? view.controller.otpDialog : null
        actionText: L10n.text("account.login", L10n.revision)
        onAction: dialog.login()
    }
    OtpDialogView {
        objectName: "otpVerificationDialog"
        anchors.fill: parent
        u: view.u
        dialog: view.controller ? view.controller.verification : null
        actionText: L10n.text("account.sign_up", L10n.revision)
        onAction: dialog.signup()
    }
    GoogleChooserView {
        objectName: "googleChooser"
        anchors.fill: parent
        u: view.u
        google: view.controller ? view.controller.google : null
    }
}
