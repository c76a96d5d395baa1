import QtQuick

// The card the dialogs of the sign-in screens are drawn on, over a dimmed screen.
Item {
    id: panel
    property string title
    property real u: 1
    default property alias content: column.data
    property real panelHeight: column.implicitHeight + 70 * u

    Rectangle {
        anchors.fill: parent
        color: "#b0000000"
        MouseArea { anchors.fill: parent }
    }
    Rectangle {
        id: card
        anchors.centerIn: parent
        width: Math.min(parent.width - 24 * panel.u, 340 * panel.u)
        height: panel.panelHeight
        radius: 14 * panel.u
        color: "#14573f"
        border.color: "#f4d000"
        border.width: 2 * panel.u
        Text {
            id: heading
            anchors.horizontalCenter: parent.horizontalCenter
            y: 14 * panel.u
            text: panel.title
            color: "#ffffff"
            font.pixelSize: 20 * panel.u
            font.bold: true
        }
        Column {
            id: column
            anchors.top: heading.bottom
            anchors.topMargin: 14 * panel.u
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 32 * panel.u
            spacing: 10 * panel.u
        }
    }
}
