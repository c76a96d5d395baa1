import QtQuick
import Ludo.Info

// Every information screen and the leaderboards, drawn above the scenes and below the shared
// feedback. A screen's view is made when its component shows and let go once it has closed, so
// the screens cost nothing at start-up; each is named by its file, not its type, so its type is
// loaded then too, not with the window. Sizes are in units of a 360 x 640 design.
Item {
    id: infoLayer
    property QtObject screens
    readonly property real u: Math.max(0.5, Math.min(width / 360, height / 640))
    readonly property QtObject images: screens ? screens.images : null

    Loader {
        anchors.fill: parent
        active: infoLayer.screens !== null && infoLayer.screens.leaderboard.visible
        z: infoLayer.screens !== null ? infoLayer.screens.leaderboard.panel.z : 0
        source: "LeaderboardView.qml"
        onLoaded: {
            item.unit = Qt.binding(() => infoLayer.u);
            item.dialog = Qt.binding(() => infoLayer.screens.leaderboard);
            item.images = Qt.binding(() => infoLayer.images);
        }
    }
    Loader {
        anchors.fill: parent
        active: infoLayer.screens !== null && infoLayer.screens.details.visible
        z: infoLayer.screens !== null ? infoLayer.screens.details.panel.z : 0
        source: "GameDetailsView.qml"
        onLoaded: {
            item.unit = Qt.binding(() => infoLayer.u);
            item.dialog = Qt.binding(() => infoLayer.screens.details);
        }
    }
    Loader {
        anchors.fill: parent
        active: infoLayer.screens !== null && infoLayer.screens.rules.visible
        z: infoLayer.screens !== null ? infoLayer.screens.rules.panel.z : 0
        source: "GameRulesView.qml"
        onLoaded: {
            item.unit = Qt.binding(() => infoLayer.u);
            item.dialog = Qt.binding(() => infoLayer.screens.rules);
        }
    }
    Loader {
        anchors.fill: parent
        active: infoLayer.screens !== null && infoLayer.screens.banner.visible
        z: infoLayer.screens !== null ? infoLayer.screens.banner.panel.z : 0
        source: "BannerView.qml"
        onLoaded: {
            item.unit = Qt.binding(() => infoLayer.u);
            item.dialog = Qt.binding(() => infoLayer.screens.banner);
            item.images = Qt.binding(() => infoLayer.images);
        }
    }
    Loader {
        anchors.fill: parent
        active: infoLayer.screens !== null && infoLayer.screens.browser.visible
        z: infoLayer.screens !== null ? infoLayer.screens.browser.panel.z : 0
        source: "BrowserView.qml"
        onLoaded: {
            item.unit = Qt.binding(() => infoLayer.u);
            item.dialog = Qt.binding(() => infoLayer.screens.browser);
        }
    }
    Loader {
        id: videoPlayer
        anchors.fill: parent
        active: infoLayer.screens !== null && infoLayer.screens.video.visible
        z: infoLayer.screens !== null ? infoLayer.screens.video.panel.z : 0
        // Qt Multimedia is loaded with the first clip, not at start-up.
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
        source: "NoticeView.qml"
        onLoaded: {
            item.unit = Qt.binding(() => infoLayer.u);
            item.dialog = Qt.binding(() => infoLayer.screens.notice);
        }
    }
}
