import QtQuick

// One play entry: our drawing on the mode's colour, its title, a line under it and, for the
// online modes, the live player count.
Rectangle {
    id: tile
    property real u: 1
    property string title
    property string subtitle
    property string players
    property string glyph: "pawns2"
    property color tone: "#bc1419"
    signal clicked()
    radius: 14 * u
    color: area.pressed ? Qt.darker(tone, 1.25) : tone
    border.color: Qt.lighter(tone, 1.6)
    border.width: Math.max(1, 1.5 * u)

    // A soft highlight on the upper half (solid: rounded gradients lose their corners offscreen).
    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 3 * tile.u
        height: parent.height * 0.42
        radius: tile.radius - 3 * tile.u
        color: "#26ffffff"
    }
    LobbyGlyph {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 8 * tile.u
        width: parent.height * 0.5
        height: width
        kind: tile.glyph
        accent: tile.tone
    }
    Column {
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.leftMargin: 10 * tile.u
        anchors.bottomMargin: 8 * tile.u
        spacing: 1 * tile.u
        Text {
            text: tile.title
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 15 * tile.u
            font.bold: true
            style: Text.Raised
            styleColor: "#60000000"
        }
        Text {
            text: tile.subtitle
            textFormat: Text.PlainText
            color: "#f2ffffff"
            font.pixelSize: 10.5 * tile.u
        }
        Rectangle {
            visible: tile.players.length > 0
            width: count.implicitWidth + 12 * tile.u
            height: 16 * tile.u
            radius: height / 2
            color: "#40000000"
            Text {
                id: count
                objectName: "playersLabel"
                anchors.centerIn: parent
                text: tile.players
                textFormat: Text.PlainText
                color: "#fff3a6"
                font.pixelSize: 10 * tile.u
            }
        }
    }
    MouseArea { id: area; anchors.fill: parent; onClicked: tile.clicked() }
}
