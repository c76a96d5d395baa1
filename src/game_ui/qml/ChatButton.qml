import QtQuick

// The chat button: a speech bubble with three dots, faded while the player has not allowed chat.
Item {
    id: button
    property real faded: 1
    signal clicked()

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: Qt.rgba(0, 0, 0, 0.35)
        border.color: Qt.rgba(1, 1, 1, 0.6)
        border.width: Math.max(1, width * 0.04)
    }
    Item {
        anchors.fill: parent
        opacity: button.faded
        Rectangle {
            id: bubble
            anchors.centerIn: parent
            anchors.verticalCenterOffset: -parent.height * 0.04
            width: parent.width * 0.56
            height: parent.height * 0.42
            radius: height * 0.45
            color: "#ffffff"
        }
        Rectangle {
            x: bubble.x + bubble.width * 0.18
            y: bubble.y + bubble.height * 0.75
            width: bubble.height * 0.35
            height: width
            rotation: 45
            color: "#ffffff"
        }
        Row {
            anchors.centerIn: bubble
            spacing: bubble.width * 0.1
            Repeater {
                model: 3
                delegate: Rectangle {
                    width: bubble.height * 0.2
                    height: width
                    radius: width / 2
                    color: "#1b3a4b"
                }
            }
        }
    }
    MouseArea {
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
