import QtQuick
import QtQuick.Shapes

// Our pointing hand: a white glove pointing to the right; mirrored for a left hand.
Item {
    id: hand
    property bool leftHand: false
    // Turn about the horizontal axis, for players across the device.
    property real tilt: 0
    transform: [
        Scale { origin.x: hand.width / 2; xScale: hand.leftHand ? -1 : 1 },
        Rotation { origin.x: hand.width / 2; origin.y: hand.height / 2; axis { x: 1; y: 0; z: 0 } angle: hand.tilt }
    ]

    Shape {
        anchors.fill: parent
        antialiasing: true
        ShapePath {
            fillColor: "#ffffff"
            strokeColor: "#333333"
            strokeWidth: Math.max(1, hand.width * 0.05)
            joinStyle: ShapePath.RoundJoin
            capStyle: ShapePath.RoundCap
            // Cuff and palm, then the pointing finger.
            startX: hand.width * 0.04; startY: hand.height * 0.34
            PathLine { x: hand.width * 0.2; y: hand.height * 0.34 }
            PathQuad { x: hand.width * 0.44; y: hand.height * 0.22; controlX: hand.width * 0.3; controlY: hand.height * 0.2 }
            PathLine { x: hand.width * 0.86; y: hand.height * 0.22 }
            PathQuad { x: hand.width * 0.86; y: hand.height * 0.42; controlX: hand.width * 0.97; controlY: hand.height * 0.32 }
            PathLine { x: hand.width * 0.56; y: hand.height * 0.42 }
            PathQuad { x: hand.width * 0.58; y: hand.height * 0.6; controlX: hand.width * 0.66; controlY: hand.height * 0.51 }
            PathQuad { x: hand.width * 0.56; y: hand.height * 0.78; controlX: hand.width * 0.66; controlY: hand.height * 0.7 }
            PathQuad { x: hand.width * 0.48; y: hand.height * 0.94; controlX: hand.width * 0.58; controlY: hand.height * 0.9 }
            PathLine { x: hand.width * 0.3; y: hand.height * 0.94 }
            PathQuad { x: hand.width * 0.2; y: hand.height * 0.84; controlX: hand.width * 0.22; controlY: hand.height * 0.92 }
            PathLine { x: hand.width * 0.04; y: hand.height * 0.84 }
            PathLine { x: hand.width * 0.04; y: hand.height * 0.34 }
        }
        ShapePath {
            fillColor: "transparent"
            strokeColor: "#333333"
            strokeWidth: Math.max(1, hand.width * 0.04)
            capStyle: ShapePath.RoundCap
            startX: hand.width * 0.56; startY: hand.height * 0.6
            PathLine { x: hand.width * 0.4; y: hand.height * 0.6 }
        }
        ShapePath {
            fillColor: "transparent"
            strokeColor: "#333333"
            strokeWidth: Math.max(1, hand.width * 0.04)
            capStyle: ShapePath.RoundCap
            startX: hand.width * 0.55; startY: hand.height * 0.78
            PathLine { x: hand.width * 0.4; y: hand.height * 0.78 }
        }
        ShapePath {
            fillColor: "#f4b400"
            strokeColor: "#333333"
            strokeWidth: Math.max(1, hand.width * 0.04)
            startX: hand.width * 0.02; startY: hand.height * 0.3
            PathLine { x: hand.width * 0.16; y: hand.height * 0.3 }
            PathLine { x: hand.width * 0.16; y: hand.height * 0.88 }
            PathLine { x: hand.width * 0.02; y: hand.height * 0.88 }
            PathLine { x: hand.width * 0.02; y: hand.height * 0.3 }
        }
    }
}
