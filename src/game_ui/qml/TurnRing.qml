import QtQuick
import QtQuick.Shapes

// The ring of a timed online phase around a seat's picture, bound to a TurnTimerController: the
// part still left runs round clockwise from the top, in the seat's colour until three quarters are
// gone, then in the warning red.
Item {
    id: ring
    property var timer: null
    property real u: 1
    property color tint: "#ffcc1a"
    readonly property real progress: timer ? timer.progress : 0
    readonly property bool warned: timer !== null && timer.warned
    readonly property real thickness: 4 * u
    readonly property real radius: Math.max(0, width / 2 - thickness / 2)

    objectName: "turnRing"
    visible: timer !== null && timer.running

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: Qt.rgba(0, 0, 0, 0.4)
            strokeWidth: ring.thickness
            fillColor: "transparent"
            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: ring.radius
                radiusY: ring.radius
                startAngle: -90
                sweepAngle: 360
            }
        }
        ShapePath {
            strokeColor: ring.warned ? "#ff3b30" : ring.tint
            strokeWidth: ring.thickness
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: ring.radius
                radiusY: ring.radius
                startAngle: -90 + 360 * ring.progress
                sweepAngle: 360 * (1 - ring.progress)
            }
        }
    }
}
