import QtQuick

// The lobby until it has its own screen: the local tables, so that leaving a table leads somewhere
// a person can play again.
Item {
    id: screen
    readonly property real u: width / 360

    SceneBackground { anchors.fill: parent }
    Text {
        id: title
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height * 0.12
        text: qsTr("Lobby")
        color: "#ffffff"
        font.pixelSize: 28 * screen.u
        font.bold: true
    }
    QuickPlayPanel {
        objectName: "quickPlayPanel"
        anchors.top: title.bottom
        anchors.topMargin: 28 * screen.u
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 48 * screen.u
        u: screen.u
        quickPlay: App.quickPlay
        developerMenu: App.developerMenu
    }
}
