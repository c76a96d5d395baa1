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
    // Made only when it shows, and a frame after the first: the logo and the status are the first
    // picture, and the panel (its layouts and two dozen items) follows in the next frame. Named by
    // its file, so its type and the layouts module are loaded then too.
    Loader {
        id: quickPlay
        anchors.top: logo.bottom
        anchors.topMargin: 18 * screen.u
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 48 * screen.u
        active: (App.startup ? App.startup.offline : true) && App.firstFrameShown
        Component.onCompleted: setSource("QuickPlayPanel.qml",
                                         { objectName: "quickPlayPanel", quickPlay: App.quickPlay,
                                           developerMenu: App.developerMenu })
        onLoaded: {
            item.width = Qt.binding(() => quickPlay.width);
            item.u = Qt.binding(() => screen.u);
        }
    }
    SplashView {
        anchors.fill: parent
        controller: App.startup
        connectionText: App.connectionStatus
    }
}
