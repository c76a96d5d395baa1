import QtQuick

// A ring of dots that fade along the ring; `angle` turns it (driven by the controller's clock).
Item {
    id: spinner
    property real angle: 0
    property color color: "#f4d000"
    property int count: 10
    implicitWidth: 56
    implicitHeight: 56
    rotation: angle

    Repeater {
        model: spinner.count
        Rectangle {
            readonly property real dot: spinner.width * 0.18
            readonly property real step: 2 * Math.PI * index / spinner.count
            width: dot
            height: dot
            radius: dot / 2
            color: spinner.color
            opacity: 0.15 + 0.85 * (index + 1) / spinner.count
            x: spinner.width / 2 + (spinner.width / 2 - dot / 2) * Math.sin(step) - dot / 2
            y: spinner.height / 2 - (spinner.height / 2 - dot / 2) * Math.cos(step) - dot / 2
        }
    }
}
