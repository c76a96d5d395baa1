import QtQuick
import Ludo.Game

// The "Shop" question before an even/odd purchase.
Item {
    id: view
    property var evenOdd: null
    property real u: 1

    objectName: "evenOddShop"
    visible: evenOdd !== null && evenOdd.confirmVisible

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.45)
        MouseArea { anchors.fill: parent }
    }
    OnlinePanelCard {
        u: view.u
        anchors.centerIn: parent
        width: 300 * view.u
        height: 220 * view.u
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 16 * view.u
            text: L10n.text("table.even_odd.shop", L10n.revision)
            color: TextPalette.onlinePanel.ink
            font.pixelSize: 18 * view.u
            font.bold: true
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 52 * view.u
            width: parent.width - 32 * view.u
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: view.evenOdd ? view.evenOdd.confirmText : ""
            textFormat: Text.PlainText
            color: TextPalette.onlinePanel.ink
            font.pixelSize: 14 * view.u
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16 * view.u
            spacing: 14 * view.u
            GameButton {
                width: 120 * view.u
                u: view.u
                text: L10n.text("table.cancel", L10n.revision)
                swatch: TextPalette.safeChoice
                onClicked: view.evenOdd.cancelPurchase()
            }
            GameButton {
                width: 120 * view.u
                u: view.u
                text: L10n.text("table.even_odd.subscribe", L10n.revision)
                swatch: TextPalette.greenButton
                onClicked: view.evenOdd.confirmPurchase()
            }
        }
    }
}
