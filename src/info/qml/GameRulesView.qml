import QtQuick
import Ludo.Info

InfoFrame {
    id: view
    objectName: "gameRulesView"
    onCloseClicked: dialog.HideDialog()

    Flickable {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: okButton.top
        anchors.bottomMargin: 12 * view.unit
        contentHeight: rulesText.implicitHeight
        clip: true
        Text {
            id: rulesText
            objectName: "rulesText"
            width: parent.width
            text: view.dialog ? L10n.localize(view.dialog.rules, L10n.revision) : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: "#ffffff"
            font.pixelSize: 15 * view.unit
            lineHeight: 1.25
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
