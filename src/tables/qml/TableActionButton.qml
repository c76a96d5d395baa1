import QtQuick

// The dialogs' main button (start) and the small round ones (how to play, rules).
Rectangle {
    id: button
    property string label
    property real unit: 1
    property bool primary: true
    signal tapped()
    implicitWidth: Math.max(120 * unit, caption.implicitWidth + 36 * unit)
    implicitHeight: (primary ? 44 : 32) * unit
    radius: height / 2
    border.color: primary ? "#fff3b0" : "#9be7c4"
    border.width: 2 * unit
    gradient: Gradient {
        GradientStop { position: 0.0; color: area.pressed ? "#d98c00" : (button.primary ? "#ffd23f" : "#2e9e72") }
        GradientStop { position: 1.0; color: area.pressed ? "#a86a00" : (button.primary ? "#d98c00" : "#17694b") }
    }
    Text {
        id: caption
        anchors.centerIn: parent
        text: button.label
        textFormat: Text.PlainText
        color: button.primary ? "#3a2500" : "#ffffff"
        font.pixelSize: (button.primary ? 17 : 13) * button.unit
        font.bold: true
    }
    MouseArea { id: area; anchors.fill: parent; onClicked: button.tapped() }
}
