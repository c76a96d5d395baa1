import QtQuick
import QtQuick.Shapes

// Our pawn: a shaded cone with a round head standing on a ringed base, in one colour.
Item {
    id: figure
    property color tint: "#BC1419"
    readonly property color light: Qt.lighter(tint, 1.45)
    readonly property color dark: Qt.darker(tint, 1.6)

    // width : height = 1 : 1.3
    implicitHeight: width * 1.3

    // Ground shadow.
    Rectangle {
        x: figure.width * 0.1
        y: figure.height * 0.8
        width: figure.width * 0.8
        height: figure.height * 0.17
        radius: height / 2
        color: "#000000"
        opacity: 0.3
    }
    Shape {
        anchors.fill: parent
        antialiasing: true
        // Base disc with its white ring.
        ShapePath {
            strokeColor: "#ffffff"
            strokeWidth: Math.max(1, figure.width * 0.06)
            fillGradient: LinearGradient {
                x1: 0; y1: 0; x2: figure.width; y2: 0
                GradientStop { position: 0.0; color: figure.tint }
                GradientStop { position: 1.0; color: figure.dark }
            }
            PathAngleArc {
                centerX: figure.width * 0.5; centerY: figure.height * 0.8
                radiusX: figure.width * 0.38; radiusY: figure.height * 0.095
                startAngle: 0; sweepAngle: 360
            }
        }
        // The cone body.
        ShapePath {
            strokeColor: figure.dark
            strokeWidth: Math.max(0.6, figure.width * 0.025)
            fillGradient: LinearGradient {
                x1: figure.width * 0.15; y1: 0; x2: figure.width * 0.85; y2: 0
                GradientStop { position: 0.0; color: figure.light }
                GradientStop { position: 0.42; color: figure.tint }
                GradientStop { position: 1.0; color: figure.dark }
            }
            startX: figure.width * 0.2; startY: figure.height * 0.8
            PathQuad {
                x: figure.width * 0.42; y: figure.height * 0.36
                controlX: figure.width * 0.36; controlY: figure.height * 0.64
            }
            PathLine { x: figure.width * 0.58; y: figure.height * 0.36 }
            PathQuad {
                x: figure.width * 0.8; y: figure.height * 0.8
                controlX: figure.width * 0.64; controlY: figure.height * 0.64
            }
            PathArc {
                x: figure.width * 0.2; y: figure.height * 0.8
                radiusX: figure.width * 0.3; radiusY: figure.height * 0.06
            }
        }
        // Collar under the head.
        ShapePath {
            strokeColor: figure.dark
            strokeWidth: Math.max(0.6, figure.width * 0.025)
            fillColor: figure.tint
            PathAngleArc {
                centerX: figure.width * 0.5; centerY: figure.height * 0.395
                radiusX: figure.width * 0.2; radiusY: figure.height * 0.045
                startAngle: 0; sweepAngle: 360
            }
        }
        // The head.
        ShapePath {
            strokeColor: figure.dark
            strokeWidth: Math.max(0.6, figure.width * 0.025)
            fillGradient: RadialGradient {
                centerX: figure.width * 0.4; centerY: figure.height * 0.16
                centerRadius: figure.width * 0.3
                focalX: figure.width * 0.38; focalY: figure.height * 0.14
                GradientStop { position: 0.0; color: "#ffffff" }
                GradientStop { position: 0.25; color: figure.light }
                GradientStop { position: 0.7; color: figure.tint }
                GradientStop { position: 1.0; color: figure.dark }
            }
            PathAngleArc {
                centerX: figure.width * 0.5; centerY: figure.height * 0.22
                radiusX: figure.width * 0.22; radiusY: figure.width * 0.22
                startAngle: 0; sweepAngle: 360
            }
        }
    }
}
