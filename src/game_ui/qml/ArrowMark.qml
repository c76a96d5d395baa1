import QtQuick
import QtQuick.Shapes
import Ludo.Game

// Entry arrow into a home column; drawn pointing right and turned for the other directions.
Shape {
    id: arrowMark
    property int direction: Vocabulary.Arrow.Right
    property color fillColor: "#333333"

    antialiasing: true
    rotation: direction === Vocabulary.Arrow.Up ? -90
              : direction === Vocabulary.Arrow.Down ? 90
              : direction === Vocabulary.Arrow.Left ? 180 : 0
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
