import QtQuick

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
        text: view.dialog ? view.dialog.message : ""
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
        text: view.dialog ? view.dialog.buttonText : ""
        onClicked: view.dialog.clickAction()
    }
}
