import QtQuick
import Ludo.Feedback

FeedbackDialogFrame {
    id: view
    objectName: "confirmationDialog"
    closable: true
    onCloseClicked: view.dialog.clickClose()

    Text {
        width: parent.width
        text: view.dialog ? view.dialog.message : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: view.dialog ? view.dialog.messageAlignment : Text.AlignHCenter
        color: "#ffffff"
        font.pixelSize: 16 * view.unit
        lineHeight: 1.15
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 14 * view.unit
        // As in every yes/no question: the safe answer first, in the safe colour.
        FeedbackButton {
            objectName: "confirmationCancelButton"
            unit: view.unit
            text: view.dialog ? view.dialog.cancelText : ""
            swatch: TextPalette.safeChoice
            onClicked: view.dialog.clickCancel()
        }
        FeedbackButton {
            objectName: "confirmationConfirmButton"
            unit: view.unit
            text: view.dialog ? view.dialog.confirmText : ""
            swatch: TextPalette.proceedChoice
            onClicked: view.dialog.clickConfirm()
        }
    }
}
