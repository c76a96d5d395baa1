import QtQuick

// A round button with one of our glyphs and a caption under it.
Item {
    id: button
    property real u: 1
    property string glyph: "person"
    property string caption
    property color face: "#1d5c44"
    property int badge: 0
    signal clicked()
    implicitWidth: (caption.length > 0 ? 54 : 44) * u
    implicitHeight: (caption.length > 0 ? 62 : 44) * u

    Rectangle {
        id: disc
        anchors.horizontalCenter: parent.horizontalCenter
        width: 42 * button.u
        height: width
        radius: width / 2
        color: area.pressed ? Qt.darker(button.face, 1.3) : button.face
        border.color: "#8fe0b8"
        border.width: Math.max(1, 1.5 * button.u)
        LobbyGlyph {
            anchors.fill: parent
            anchors.margins: 10 * button.u
            kind: button.glyph
            accent: button.face
        }
        Rectangle {
            objectName: "badge"
            visible: button.badge > 0
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: -3 * button.u
            width: 16 * button.u
            height: width
            radius: width / 2
            color: "#e53935"
            border.color: "white"
            border.width: Math.max(1, button.u)
            Text {
                anchors.centerIn: parent
                text: button.badge
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 10 * button.u
                font.bold: true
            }
        }
    }
    Text {
        anchors.top: disc.bottom
        anchors.topMargin: 3 * button.u
        anchors.horizontalCenter: parent.horizontalCenter
        visible: button.caption.length > 0
        text: button.caption
        textFormat: Text.PlainText
        color: "#e6f5ee"
        font.pixelSize: 10 * button.u
    }
    MouseArea { id: area; anchors.fill: parent; onClicked: button.clicked() }
}
