import QtQuick
import Ludo.Game

// The turbo number panel, bound to a TurboNumberPanelController: the local player's 20 numbers in
// order (the one of this turn blinking, spent ones dimmed, lost ones marked) and the moves left.
Item {
    id: view
    property var panel: null
    property real u: 1

    objectName: "turboNumbers"
    visible: panel !== null && panel.visible
    width: 348 * u
    height: 38 * u

    DecorativeLoop {
        id: blink
        running: view.visible && view.panel !== null && view.panel.currentIndex >= 0
        from: 1
        to: 0.35
        duration: 350
    }

    Rectangle {
        anchors.fill: parent
        radius: 10 * view.u
        color: TextPalette.gameClock.top
        border.color: Qt.rgba(1, 1, 1, 0.3)
        border.width: 1 * view.u
    }
    Grid {
        x: 4 * view.u
        anchors.verticalCenter: parent.verticalCenter
        columns: 10
        spacing: 2 * view.u
        Repeater {
            model: view.panel ? view.panel.numbers : []
            delegate: Rectangle {
                required property var modelData
                objectName: "turboNumber" + modelData.index
                width: 25 * view.u
                height: 16 * view.u
                radius: 4 * view.u
                readonly property var swatch: modelData.skip ? TextPalette.turboSkip
                                             : modelData.active ? TextPalette.turboNumber : TextPalette.turboSpent
                color: swatch.top
                // The number of this turn blinks its frame; the number itself stays as it is.
                Rectangle {
                    anchors.fill: parent
                    anchors.margins: -2 * view.u
                    radius: 5 * view.u
                    visible: modelData.current
                    color: "transparent"
                    border.color: "#ffffff"
                    border.width: 2.5 * view.u
                    opacity: blink.value
                }
                Text {
                    anchors.centerIn: parent
                    text: modelData.number > 0 ? modelData.number : ""
                    color: parent.swatch.ink
                    font.pixelSize: 11 * view.u
                    font.bold: true
                    font.strikeout: modelData.skip
                }
            }
        }
    }
    Column {
        anchors.right: parent.right
        anchors.rightMargin: 6 * view.u
        anchors.verticalCenter: parent.verticalCenter
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: L10n.text("table.moves", L10n.revision)
            color: TextPalette.gameClock.ink
            font.pixelSize: 9 * view.u
        }
        Text {
            objectName: "movesLeft"
            anchors.horizontalCenter: parent.horizontalCenter
            text: view.panel ? view.panel.moveLeftText : ""
            color: TextPalette.gameClock.ink
            font.pixelSize: 14 * view.u
            font.bold: true
        }
    }
}
