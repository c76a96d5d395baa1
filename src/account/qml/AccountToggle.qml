import QtQuick

// A check box with its caption; `error` shows its marker.
Item {
    id: toggle
    property bool checked: false
    property bool error: false
    property string text
    property real u: 1
    signal toggled(bool on)

    implicitWidth: 280 * u
    implicitHeight: 26 * u
    Rectangle {
        id: box
        width: 20 * toggle.u
        height: width
        anchors.verticalCenter: parent.verticalCenter
        radius: 4 * toggle.u
        color: toggle.checked ? "#f4d000" : "#ffffff"
        border.color: toggle.error ? "#ff4d4d" : "#0b3d2e"
        border.width: (toggle.error ? 3 : 2) * toggle.u
        Text {
            anchors.centerIn: parent
            text: "\u2713"
            visible: toggle.checked
            color: "#3a2500"
            font.pixelSize: 15 * toggle.u
            font.bold: true
        }
    }
    Text {
        anchors.left: box.right
        anchors.leftMargin: 8 * toggle.u
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: toggle.text
        wrapMode: Text.Wrap
        color: toggle.error ? "#ffb3b3" : "#ffffff"
        font.pixelSize: 12 * toggle.u
    }
    MouseArea {
        anchors.fill: parent
        onClicked: toggle.toggled(!toggle.checked)
    }
}
