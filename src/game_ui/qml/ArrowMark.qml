import QtQuick
import QtQuick.Shapes

// Entry arrow into a home column; drawn pointing right and turned for the other directions
// (Arrow: 1 up, 2 down, 3 left, 4 right).
Shape {
    id: arrowMark
    property int direction: 4
    property color fillColor: "#333333"

    antialiasing: true
    rotation: direction === 1 ? -90 : direction === 2 ? 90 : direction === 3 ? 180 : 0
    ShapePath {
        fillColor: arrowMark.fillColor
        strokeColor: Qt.darker(arrowMark.fillColor, 1.3)
        strokeWidth: Math.max(1, arrowMark.width * 0.04)
        joinStyle: ShapePath.RoundJoin
        startX: arrowMark.width * 0.12; startY: arrowMark.height * 0.38
        PathLine { x: arrowMark.width * 0.52; y: arrowMark.height * 0.38 }
        PathLine { x: arrowMark.width * 0.52; y: arrowMark.height * 0.16 }
        PathLine { x: arrowMark.width * 0.9; y: arrowMark.height * 0.5 }
        PathLine { x: arrowMark.width * 0.52; y: arrowMark.height * 0.84 }
        PathLine { x: arrowMark.width * 0.52; y: arrowMark.height * 0.62 }
        PathLine { x: arrowMark.width * 0.12; y: arrowMark.height * 0.62 }
        PathLine { x: arrowMark.width * 0.12; y: arrowMark.height * 0.38 }
    }
}
