import QtQuick

// Mobile verification: the number, the code sent to it, and the note the server's answers leave.
AccountPanel {
    id: view
    property QtObject dialog
    title: "Verify Mobile No."
    visible: dialog ? dialog.visible : false

    AccountField {
        objectName: "verificationMobile"
        width: parent.width
        u: view.u
        placeholder: "Mobile number"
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
        text: view.dialog ? view.dialog.getOtpCaption : ""
        onClicked: view.dialog.getOtp()
    }
    AccountField {
        objectName: "verificationOtp"
        width: parent.width
        u: view.u
        placeholder: "OTP"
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
        text: view.dialog ? view.dialog.note : ""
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
        AccountButton { u: view.u; face: "#5b6f68"; ink: "white"; text: "Close"; onClicked: view.dialog.HideDialog() }
        AccountButton {
            objectName: "verificationVerify"
            u: view.u
            enabled: view.dialog ? view.dialog.verifyEnabled : false
            text: "Verify"
            onClicked: view.dialog.verify()
        }
    }
}
