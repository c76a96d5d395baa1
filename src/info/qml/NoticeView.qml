import QtQuick
import Ludo.Info

InfoFrame {
    id: view
    objectName: "noticeView"
    cardHeight: Math.min(height - 110 * unit, Math.max(220 * unit, noticeText.implicitHeight + 150 * unit))
    onCloseClicked: dialog.HideDialog()

    Flickable {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: okButton.top
        anchors.bottomMargin: 12 * view.unit
        contentHeight: noticeText.implicitHeight
        clip: true
        Text {
            id: noticeText
            objectName: "noticeText"
            width: parent.width
            // The server's text is shown as it is: never as markup.
            text: view.dialog ? view.dialog.notice : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "#ffffff"
            font.pixelSize: 15 * view.unit
            lineHeight: 1.2
        }
    }
    InfoButton {
        id: okButton
        unit: view.unit
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        label: L10n.text("info.ok", L10n.revision)
        selected: true
        onTapped: view.dialog.HideDialog()
    }
}
