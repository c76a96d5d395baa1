import QtQuick

// The pill button of the table's dialogs.
Item {
    id: button
    property string text: ""
    property color tint: "#2e9d4f"
    property real u: 1
    signal clicked()

    implicitWidth: label.implicitWidth + 40 * u
    implicitHeight: 44 * u

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 3 * button.u
        radius: height / 2
        color: Qt.darker(button.tint, 1.6)
    }
    Rectangle {
        anchors.fill: parent
        anchors.bottomMargin: area.pressed ? 0 : 3 * button.u
        anchors.topMargin: area.pressed ? 3 * button.u : 0
        radius: height / 2
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.lighter(button.tint, 1.3) }
            GradientStop { position: 1.0; color: button.tint }
        }
        border.color: Qt.lighter(button.tint, 1.6)
        border.width: 1
        Text {
            id: label
            anchors.centerIn: parent
            text: button.text
            textFormat: Text.PlainText
            color: "#ffffff"
            font.pixelSize: 15 * button.u
            font.bold: true
            style: Text.Raised
            styleColor: Qt.rgba(0, 0, 0, 0.35)
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
