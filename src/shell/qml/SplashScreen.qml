import QtQuick

// The start-up screen: the logo, the state of the connection, the version, and the local tables a
// person can play while signing in is not there yet.
Item {
    id: screen
    readonly property real u: width / 360

    SceneBackground { anchors.fill: parent }
    LudoLogo {
        id: logo
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height * 0.07
        width: 170 * screen.u
        height: width
    }
    QuickPlayPanel {
        objectName: "quickPlayPanel"
        anchors.top: logo.bottom
        anchors.topMargin: 18 * screen.u
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 48 * screen.u
        u: screen.u
        quickPlay: App.quickPlay
        developerMenu: App.developerMenu
    }
    Text {
        objectName: "connectionText"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 48 * screen.u
        width: parent.width - 32 * screen.u
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: App.connectionStatus
        textFormat: Text.PlainText
        color: "#f4d000"
        font.pixelSize: 13 * screen.u
    }
    Text {
        objectName: "versionText"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24 * screen.u
        text: App.application.appVersion
        color: "#cfe8dc"
        font.pixelSize: 14 * screen.u
    }
}
