import QtQuick
import Ludo.Game

// The game clock of a timed table, bound to a GameClockController: "mm:ss" on a pill with a drawn
// clock face, red in the last minute, and the one-minute pop-up.
Item {
    id: view
    property var clock: null
    property real u: 1

    objectName: "gameClock"
    visible: clock !== null && clock.visible
    width: 76 * u
    height: 30 * u

    readonly property var swatch: clock && clock.lastMinute ? TextPalette.clockWarning : TextPalette.gameClock

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: view.swatch.top
        border.color: Qt.rgba(1, 1, 1, 0.5)
        border.width: 1 * view.u
    }
    Rectangle {
        // The clock face.
        id: face
        x: 5 * view.u
        anchors.verticalCenter: parent.verticalCenter
        width: 20 * view.u
        height: width
        radius: width / 2
        color: "#ffffff"
        Rectangle { x: parent.width / 2 - width / 2; y: parent.height * 0.2; width: 2 * view.u; height: parent.height * 0.32; color: view.swatch.top }
        Rectangle { x: parent.width / 2 - 1 * view.u; y: parent.height / 2 - 1 * view.u; width: parent.width * 0.3; height: 2 * view.u; color: view.swatch.top }
    }
    Text {
        objectName: "gameClockText"
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: face.right
        anchors.leftMargin: 4 * view.u
        anchors.right: parent.right
        anchors.rightMargin: 6 * view.u
        horizontalAlignment: Text.AlignHCenter
        // "04:59" in bold fills the pill: drawn smaller rather than over its edge.
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 9 * view.u
        text: view.clock ? view.clock.text : ""
        color: view.swatch.ink
        font.pixelSize: 15 * view.u
        font.bold: true
    }

    // The warning pop-up.
    Rectangle {
        objectName: "clockWarning"
        visible: view.clock !== null && view.clock.warningVisible
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height + 140 * view.u - (view.clock ? view.clock.warningRise : 0) * 0.4 * view.u
        width: warnText.implicitWidth + 28 * view.u
        height: 36 * view.u
        radius: height / 2
        scale: view.clock ? view.clock.warningScale : 0
        color: TextPalette.clockWarning.top
        border.color: "#ffffff"
        border.width: 2 * view.u
        Text {
            id: warnText
            anchors.centerIn: parent
            text: L10n.text("table.one_minute", L10n.revision)
            color: TextPalette.clockWarning.ink
            font.pixelSize: 16 * view.u
            font.bold: true
        }
    }
}
