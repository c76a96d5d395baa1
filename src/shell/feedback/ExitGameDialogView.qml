import QtQuick
import Ludo.Feedback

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
        // As in every yes/no question: the safe answer first, in the safe colour.
        FeedbackButton {
            objectName: "exitCancelButton"
            unit: view.unit
            text: view.dialog ? view.dialog.cancelText : ""
            swatch: TextPalette.safeChoice
            onClicked: view.dialog.clickCancel()
        }
        FeedbackButton {
            objectName: "exitConfirmButton"
            unit: view.unit
            text: view.dialog ? view.dialog.confirmText : ""
            swatch: TextPalette.proceedChoice
            onClicked: view.dialog.clickConfirm()
        }
    }
}
