import QtQuick
import Ludo.Info

// Every information screen and the leaderboards, drawn above the scenes and below the shared
// feedback. A screen's view is made when its component shows and let go once it has closed, so
// the screens cost nothing at start-up. Sizes are in units of a 360 x 640 design.
Item {
    id: infoLayer
    property QtObject screens
    readonly property real u: Math.max(0.5, Math.min(width / 360, height / 640))
    readonly property QtObject images: screens ? screens.images : null

    Loader {
        anchors.fill: parent
        active: infoLayer.screens !== null && infoLayer.screens.leaderboard.visible
        z: infoLayer.screens !== null ? infoLayer.screens.leaderboard.panel.z : 0
        sourceComponent: LeaderboardView { unit: infoLayer.u; dialog: infoLayer.screens.leaderboard; images: infoLayer.images }
    }
    Loader {
        anchors.fill: parent
        active: infoLayer.screens !== null && infoLayer.screens.details.visible
        z: infoLayer.screens !== null ? infoLayer.screens.details.panel.z : 0
        sourceComponent: GameDetailsView { unit: infoLayer.u; dialog: infoLayer.screens.details }
    }
    Loader {
        anchors.fill: parent
        active: infoLayer.screens !== null && infoLayer.screens.rules.visible
        z: infoLayer.screens !== null ? infoLayer.screens.rules.panel.z : 0
        sourceComponent: GameRulesView { unit: infoLayer.u; dialog: infoLayer.screens.rules }
    }
    Loader {
        anchors.fill: parent
        active: infoLayer.screens !== null && infoLayer.screens.banner.visible
        z: infoLayer.screens !== null ? infoLayer.screens.banner.panel.z : 0
        sourceComponent: BannerView { unit: infoLayer.u; dialog: infoLayer.screens.banner; images: infoLayer.images }
    }
    Loader {
        anchors.fill: parent
        active: infoLayer.screens !== null && infoLayer.screens.browser.visible
        z: infoLayer.screens !== null ? infoLayer.screens.browser.panel.z : 0
        sourceComponent: BrowserView { unit: infoLayer.u; dialog: infoLayer.screens.browser }
    }
    Loader {
        id: videoPlayer
        anchors.fill: parent
        active: infoLayer.screens !== null && infoLayer.screens.video.visible
        z: infoLayer.screens !== null ? infoLayer.screens.video.panel.z : 0
        // Named by its file, not its type, so Qt Multimedia is loaded with the first clip and not
        // at start-up.
        source: "VideoPlayerView.qml"
        onLoaded: {
            item.unit = Qt.binding(() => infoLayer.u);
            item.dialog = Qt.binding(() => infoLayer.screens.video);
        }
    }
    // The notice also shows the leaderboard's rules, so it is drawn above the board.
    Loader {
        anchors.fill: parent
        active: infoLayer.screens !== null && infoLayer.screens.notice.visible
        z: infoLayer.screens !== null ? infoLayer.screens.notice.panel.z : 0
        sourceComponent: NoticeView { unit: infoLayer.u; dialog: infoLayer.screens.notice }
    }
}
