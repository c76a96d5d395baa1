import QtQuick
import Ludo.Feedback

FeedbackDialogFrame {
    id: view
    objectName: "infoDialog"

    Image {
        anchors.horizontalCenter: parent.horizontalCenter
        visible: view.dialog !== null && view.dialog.iconVisible
        source: view.dialog && view.dialog.iconVisible ? view.dialog.icon : ""
        width: 64 * view.unit
        height: visible ? width : 0
        fillMode: Image.PreserveAspectFit
    }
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
    FeedbackButton {
        objectName: "infoActionButton"
        anchors.horizontalCenter: parent.horizontalCenter
        unit: view.unit
        visible: view.dialog !== null && view.dialog.buttonVisible
        text: view.dialog ? L10n.localize(view.dialog.buttonText, L10n.revision) : ""
        onClicked: view.dialog.clickAction()
    }
}
