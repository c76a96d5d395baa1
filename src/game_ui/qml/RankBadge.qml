import QtQuick
import QtQuick.Shapes
import Ludo.Game

// The winner panel of a corner: a medal with the finishing rank and, for the first, a crown.
Item {
    id: badge
    property int rank: 0
    property string text: "" // the rank as written, from the corner's HomePanel
    property bool crown: false
    property color tint: "#f4b400"

    readonly property var swatch: TextPalette.medal(rank)
    readonly property color medal: swatch.bottom

    Rectangle {
        anchors.centerIn: parent
        width: parent.width * 0.78
        height: width
        radius: width / 2
        color: "#ffffff"
        border.color: Qt.darker(badge.medal, 1.35)
        border.width: Math.max(1.5, width * 0.06)
        Rectangle {
            anchors.centerIn: parent
            width: parent.width * 0.8
            height: width
            radius: width / 2
            gradient: Gradient {
                GradientStop { position: 0.0; color: badge.swatch.top }
                GradientStop { position: 1.0; color: badge.swatch.bottom }
            }
        }
        Text {
            objectName: "rankText"
            anchors.centerIn: parent
            anchors.verticalCenterOffset: badge.crown ? parent.height * 0.06 : 0
            text: badge.text
            font.pixelSize: parent.height * 0.3
            font.bold: true
            color: badge.swatch.ink
        }
    }
    Shape {
        visible: badge.crown
        width: badge.width * 0.5
        height: width * 0.6
        anchors.horizontalCenter: parent.horizontalCenter
        y: -height * 0.05
        antialiasing: true
        ShapePath {
            fillColor: "#ffcc1a"
            strokeColor: "#a06c00"
            strokeWidth: Math.max(1, badge.width * 0.025)
            joinStyle: ShapePath.RoundJoin
            startX: 0; startY: badge.width * 0.3 * 0.9
            PathLine { x: 0; y: badge.width * 0.3 * 0.25 }
            PathLine { x: badge.width * 0.5 * 0.28; y: badge.width * 0.3 * 0.55 }
            PathLine { x: badge.width * 0.5 * 0.5; y: 0 }
            PathLine { x: badge.width * 0.5 * 0.72; y: badge.width * 0.3 * 0.55 }
            PathLine { x: badge.width * 0.5; y: badge.width * 0.3 * 0.25 }
            PathLine { x: badge.width * 0.5; y: badge.width * 0.3 * 0.9 }
            PathLine { x: 0; y: badge.width * 0.3 * 0.9 }
        }
    }
}
