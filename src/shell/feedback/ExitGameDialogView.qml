import QtQuick
import Ludo.Feedback

FeedbackDialogFrame {
    id: view
    objectName: "exitGameDialog"

    Text {
        width: parent.width
        text: view.dialog ? L10n.localize(view.dialog.message, L10n.revision) : ""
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
            text: view.dialog ? L10n.localize(view.dialog.cancelText, L10n.revision) : ""
            swatch: TextPalette.safeChoice
            onClicked: view.dialog.clickCancel()
        }
        FeedbackButton {
            objectName: "exitConfirmButton"
            unit: view.unit
            text: view.dialog ? L10n.localize(view.dialog.confirmText, L10n.revision) : ""
            swatch: TextPalette.proceedChoice
            onClicked: view.dialog.clickConfirm()
        }
    }
}
