import QtQuick
import Ludo.Startup

// The start-up screen: the logo over the background, what the start-up says, and, with no server
// configured, the local tables a person can play offline.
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
        visible: App.startup ? App.startup.offline : true
        anchors.top: logo.bottom
        anchors.topMargin: 18 * screen.u
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 48 * screen.u
        u: screen.u
        quickPlay: App.quickPlay
        developerMenu: App.developerMenu
    }
    SplashView {
        anchors.fill: parent
        controller: App.startup
        connectionText: App.connectionStatus
    }
}
