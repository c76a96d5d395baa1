import QtQuick

// A pill toggle of the table dialogs; `selected` draws the toggle that is on.
Rectangle {
    id: toggle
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
        GradientStop { position: 0.0; color: toggle.selected ? "#ffd23f" : "#1d5c44" }
        GradientStop { position: 1.0; color: toggle.selected ? "#d98c00" : "#103a2b" }
    }
    Text {
        id: caption
        anchors.centerIn: parent
        text: toggle.label
        textFormat: Text.PlainText
        color: toggle.selected ? "#3a2500" : "#ffffff"
        font.pixelSize: 13 * toggle.unit
        font.bold: true
    }
    MouseArea { anchors.fill: parent; onClicked: toggle.tapped() }
}
