import QtQuick
import Ludo.Game

// The start countdown over the board, bound to the GameStartController: 3, 2, 1 and then the words
// "Game" and "Start" sliding in from the sides.
Item {
    id: view
    property var countdown: null
    property real u: 1

    visible: countdown !== null && countdown.visible

    Item {
        id: numberItem
        objectName: "countdownNumber"
        anchors.centerIn: parent
        width: 120 * view.u
        height: width
        visible: view.countdown !== null && view.countdown.number > 0
        opacity: view.countdown ? view.countdown.numberOpacity : 0
        transform: Scale {
            origin.x: numberItem.width / 2; origin.y: numberItem.height / 2
            xScale: view.countdown ? view.countdown.numberScaleX : 1
            yScale: view.countdown ? view.countdown.numberScaleY : 1
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: "#0b3326"
            opacity: 0.85
            border.color: "#f4d36b"
            border.width: 5 * view.u
        }
        Text {
            anchors.centerIn: parent
            text: view.countdown ? String(view.countdown.number) : ""
            color: "#ffffff"
            font.pixelSize: 84 * view.u
            font.bold: true
            style: Text.Outline
            styleColor: "#c98a00"
        }
    }

    Item {
        anchors.fill: parent
        visible: view.countdown !== null && view.countdown.wordsVisible
        opacity: view.countdown ? view.countdown.wordsOpacity : 0
        readonly property real t: view.countdown ? view.countdown.wordsProgress : 0
        Rectangle {
            anchors.centerIn: parent
            width: parent.width * 0.92
            height: 86 * view.u
            radius: height / 2
            color: "#0b3326"
            opacity: 0.8
            border.color: "#f4d36b"
            border.width: 3 * view.u
        }
        Text {
            text: L10n.text("table.countdown.game", L10n.revision)
            color: "#ffd659"
            font.pixelSize: 46 * view.u
            font.bold: true
            style: Text.Outline
            styleColor: "#5a3b00"
            anchors.verticalCenter: parent.verticalCenter
            x: (parent.width / 2 - implicitWidth - 8 * view.u) * parent.t - implicitWidth * (1 - parent.t)
        }
        Text {
            text: L10n.text("table.countdown.start", L10n.revision)
            color: "#ffffff"
            font.pixelSize: 46 * view.u
            font.bold: true
            style: Text.Outline
            styleColor: "#5a3b00"
            anchors.verticalCenter: parent.verticalCenter
            x: (parent.width / 2 + 8 * view.u) * parent.t + parent.width * (1 - parent.t)
        }
    }
}
