import QtQuick

// Round button with three bars.
Item {
    id: button
    signal clicked()

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: area.pressed ? "#0b3326" : Qt.rgba(0, 0, 0, 0.3)
        border.color: "#f4d36b"
        border.width: Math.max(1.5, button.width * 0.05)
        Column {
            anchors.centerIn: parent
            spacing: button.height * 0.1
            Repeater {
                model: 3
                delegate: Rectangle {
                    width: button.width * 0.46
                    height: button.height * 0.075
                    radius: height / 2
                    color: "#ffffff"
                }
            }
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
