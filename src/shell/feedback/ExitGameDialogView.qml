import QtQuick

FeedbackDialogFrame {
    id: view
    objectName: "exitGameDialog"

    Text {
        width: parent.width
        text: view.dialog ? view.dialog.message : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: "#ffffff"
        font.pixelSize: 16 * view.unit
        lineHeight: 1.15
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 14 * view.unit
        FeedbackButton {
            objectName: "exitCancelButton"
            unit: view.unit
            text: view.dialog ? view.dialog.cancelText : ""
            onClicked: view.dialog.clickCancel()
        }
        FeedbackButton {
            objectName: "exitConfirmButton"
            unit: view.unit
            text: view.dialog ? view.dialog.confirmText : ""
            topColor: "#ff7b6b"
            bottomColor: "#b3261e"
            textColor: "#ffffff"
            onClicked: view.dialog.clickConfirm()
        }
    }
}
