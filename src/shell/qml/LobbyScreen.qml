import QtQuick

// Placeholder of the lobby screen.
Item {
    SceneBackground { anchors.fill: parent }
    Text {
        anchors.centerIn: parent
        text: "Lobby"
        color: "#ffffff"
        font.pixelSize: 28
        font.bold: true
    }
}
