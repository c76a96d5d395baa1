import QtQuick
import QtQuick.Shapes
import Ludo.Game

// One pawn component drawn on the board: stands with its foot on (footX, footY), scaled by the
// component (stack, pulse, hop), with its spinning selection ring and optional index label.
Item {
    id: view
    property var pawn: null
    property real cellSize: 24
    property real footX: 0
    property real footY: 0

    readonly property real pawnScale: pawn ? pawn.scale : 1

    objectName: pawn ? "pawn_" + pawn.seat + "_" + pawn.pawnId : "pawn"
    visible: pawn !== null && pawn.active
    width: cellSize * 0.9
    height: width * 1.3
    // The foot sits a little below the square centre so the figure reads as standing on it.
    x: footX - width / 2
    y: footY + cellSize * 0.2 - height * 0.86
    // Scaled about the foot, so a stacked pawn still stands on its spot.
    readonly property real footInItemY: footY - y
    transform: Scale { origin.x: view.width / 2; origin.y: view.footInItemY; xScale: view.pawnScale; yScale: view.pawnScale }

    // Selection ring under the pawn.
    Shape {
        id: ring
        objectName: "pawnRing"
        visible: view.pawn !== null && view.pawn.ringVisible
        width: view.cellSize * 1.15
        height: width
        x: (view.width - width) / 2
        y: view.height * 0.8 - height / 2
        antialiasing: true
        ShapePath {
            strokeColor: "#ffd23f"
            strokeWidth: Math.max(2, view.cellSize * 0.12)
            strokeStyle: ShapePath.DashLine
            dashPattern: [1.6, 1.0]
            fillColor: Qt.rgba(1, 0.95, 0.6, 0.35)
            PathAngleArc {
                centerX: ring.width / 2; centerY: ring.height / 2
                radiusX: ring.width / 2 - view.cellSize * 0.06
                radiusY: ring.height / 2 - view.cellSize * 0.06
                startAngle: 0; sweepAngle: 360
            }
        }
        // A purely visual spin while the ring is up.
        RotationAnimation on rotation {
            running: ring.visible
            from: 0; to: 360
            duration: 2400
            loops: Animation.Infinite
        }
    }

    PawnFigure {
        id: figure
        width: view.width
        height: view.height
        tint: view.pawn ? view.pawn.colorHex : "#888888"
    }

    Rectangle {
        objectName: "pawnIndex"
        visible: view.pawn !== null && view.pawn.showIndex && view.pawn.position >= 0
        anchors.horizontalCenter: figure.horizontalCenter
        y: figure.height * 0.04
        width: Math.max(height, indexText.implicitWidth + height * 0.35)
        height: figure.width * 0.42
        radius: height / 2
        color: TextPalette.pawnIndex.top
        border.color: "#333333"
        border.width: 1
        Text {
            id: indexText
            anchors.centerIn: parent
            text: view.pawn ? String(view.pawn.position) : ""
            font.pixelSize: parent.height * 0.72
            font.bold: true
            color: TextPalette.pawnIndex.ink
        }
    }

    MouseArea {
        anchors.fill: parent
        anchors.margins: -view.cellSize * 0.15
        enabled: view.pawn !== null && view.pawn.interactable
        onClicked: view.pawn.tap()
    }
}
