import QtQuick

// A pill button of the wallet's dialogs; `primary` draws the gold one.
Rectangle {
    id: button
    property string label
    property real unit: 1
    property bool primary: false
    signal tapped()
    implicitWidth: Math.max(96 * unit, caption.implicitWidth + 28 * unit)
    implicitHeight: (primary ? 44 : 36) * unit
    radius: height / 2
    border.color: primary ? "#fff3b0" : "#4fb58a"
    border.width: 2 * unit
    gradient: Gradient {
        GradientStop { position: 0.0; color: button.primary ? "#ffd23f" : "#1d5c44" }
        GradientStop { position: 1.0; color: button.primary ? "#d98c00" : "#103a2b" }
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
    MouseArea { anchors.fill: parent; onClicked: button.tapped() }
}
