import QtQuick

// Placeholder of the game table screen.
Item {
    SceneBackground { anchors.fill: parent }
    Text {
        anchors.centerIn: parent
        text: "Game table"
        color: "#ffffff"
        font.pixelSize: 28
        font.bold: true
    }
}
