import QtQuick

// The registration form.
AccountPanel {
    id: view
    property QtObject dialog
    title: "Register"
    visible: dialog ? dialog.visible : false

    AccountField {
        objectName: "registrationName"
        width: parent.width
        u: view.u
        placeholder: "User name"
        text: view.dialog ? view.dialog.userName : ""
        onEdited: (t) => view.dialog.userName = t
    }
    AccountField {
        objectName: "registrationMobile"
        width: parent.width
        u: view.u
        placeholder: "Mobile number"
        inputHints: Qt.ImhDialableCharactersOnly
        text: view.dialog ? view.dialog.mobileNo : ""
        onEdited: (t) => view.dialog.mobileNo = t
    }
    AccountField {
        objectName: "registrationPin"
        width: parent.width
        u: view.u
        placeholder: "PIN (6 characters, optional)"
        secret: true
        text: view.dialog ? view.dialog.pin : ""
        onEdited: (t) => view.dialog.pin = t
    }
    AccountField {
        objectName: "registrationReferral"
        width: parent.width
        u: view.u
        placeholder: "Referral code"
        text: view.dialog ? view.dialog.referral : ""
        onEdited: (t) => view.dialog.referral = t
        onEditingFinished: view.dialog.referralEditingFinished()
    }
    Text {
        width: parent.width
        visible: text.length > 0
        text: view.dialog ? view.dialog.referralNote : ""
        textFormat: Text.PlainText
        color: "#75F589"
        font.pixelSize: 12 * view.u
    }
    AccountToggle {
        objectName: "registrationAgreement"
        width: parent.width
        u: view.u
        text: "I agree to the terms and conditions and the privacy policy"
        checked: view.dialog ? view.dialog.agreement : false
        onToggled: (on) => view.dialog.agreement = on
    }
    AccountButton {
        objectName: "registrationGetOtp"
        anchors.horizontalCenter: parent.horizontalCenter
        u: view.u
        enabled: view.dialog ? view.dialog.getOtpEnabled : false
        text: "Get OTP"
        onClicked: view.dialog.getOtp()
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 10 * view.u
        AccountButton {
            u: view.u
            face: "#5b6f68"
            ink: "white"
            text: "Back"
            onClicked: view.dialog.back()
        }
        AccountButton {
            u: view.u
            face: "#0f95e4"
            ink: "white"
            text: "Login Now"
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
