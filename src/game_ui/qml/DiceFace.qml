import QtQuick

// One face of our die: a rounded ivory block with the pips of `value` (1..6); 0 draws the idle
// face, a die waiting to be rolled.
Rectangle {
    id: face
    property int value: 0
    property color pipColor: value === 1 ? "#c8102e" : "#1d1d1f"

    readonly property var layouts: [
        [],
        [[1, 1]],
        [[0, 0], [2, 2]],
        [[0, 0], [1, 1], [2, 2]],
        [[0, 0], [2, 0], [0, 2], [2, 2]],
        [[0, 0], [2, 0], [1, 1], [0, 2], [2, 2]],
        [[0, 0], [2, 0], [0, 1], [2, 1], [0, 2], [2, 2]]
    ]
    readonly property real pip: width * (value === 1 ? 0.26 : 0.19)

    radius: width * 0.2
    border.color: "#b8ad96"
    border.width: Math.max(1, width * 0.035)
    gradient: Gradient {
        GradientStop { position: 0.0; color: "#ffffff" }
        GradientStop { position: 1.0; color: "#e6dfcf" }
    }

    Repeater {
        model: face.value >= 1 && face.value <= 6 ? face.layouts[face.value] : []
        delegate: Rectangle {
            required property var modelData
            width: face.pip
            height: width
            radius: width / 2
            x: face.width * (0.24 + 0.26 * modelData[0]) - width / 2
            y: face.height * (0.24 + 0.26 * modelData[1]) - height / 2
            gradient: Gradient {
                GradientStop { position: 0.0; color: Qt.lighter(face.pipColor, 1.6) }
                GradientStop { position: 1.0; color: face.pipColor }
            }
        }
    }
    // Idle face: the four colours as a hint that this die is the one to roll.
    Grid {
        visible: face.value === 0
        anchors.centerIn: parent
        columns: 2
        spacing: face.width * 0.08
        Repeater {
            model: ["#BC1419", "#039543", "#0F95E4", "#F4D000"]
            delegate: Rectangle {
                required property var modelData
                width: face.width * 0.2
                height: width
                radius: width / 2
                color: modelData
            }
        }
    }
}
