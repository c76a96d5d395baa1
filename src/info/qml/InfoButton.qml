import QtQuick

// A pill button of the information screens; `selected` draws a toggle that is on.
Rectangle {
    id: button
    property string label
    property real unit: 1
    property bool selected: false
    signal tapped()
    implicitWidth: Math.max(84 * unit, caption.implicitWidth + 24 * unit)
    implicitHeight: 34 * unit
    radius: height / 2
    border.color: selected ? "#fff3b0" : "#4fb58a"
    border.width: 2 * unit
    gradient: Gradient {
        GradientStop { position: 0.0; color: button.selected ? "#ffd23f" : "#1d5c44" }
        GradientStop { position: 1.0; color: button.selected ? "#d98c00" : "#103a2b" }
    }
    Text {
        id: caption
        anchors.centerIn: parent
        text: button.label
        textFormat: Text.PlainText
        color: button.selected ? "#3a2500" : "#ffffff"
        font.pixelSize: 13 * button.unit
        font.bold: true
    }
    MouseArea { anchors.fill: parent; onClicked: button.tapped() }
}
