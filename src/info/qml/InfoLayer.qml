import QtQuick
import Ludo.Info

// Every information screen and the leaderboards, drawn above the scenes and below the shared
// feedback. Sizes are in units of a 360 x 640 design.
Item {
    id: layer
    property QtObject screens
    readonly property real u: Math.max(0.5, Math.min(width / 360, height / 640))
    readonly property QtObject images: screens ? screens.images : null

    LeaderboardView { anchors.fill: parent; unit: layer.u; dialog: layer.screens ? layer.screens.leaderboard : null; images: layer.images }
    GameDetailsView { anchors.fill: parent; unit: layer.u; dialog: layer.screens ? layer.screens.details : null }
    GameRulesView { anchors.fill: parent; unit: layer.u; dialog: layer.screens ? layer.screens.rules : null }
    BannerView { anchors.fill: parent; unit: layer.u; dialog: layer.screens ? layer.screens.banner : null; images: layer.images }
    BrowserView { anchors.fill: parent; unit: layer.u; dialog: layer.screens ? layer.screens.browser : null }
    VideoPlayerView { anchors.fill: parent; unit: layer.u; dialog: layer.screens ? layer.screens.video : null }
    // The notice also shows the leaderboard's rules, so it is drawn above the board.
    NoticeView { anchors.fill: parent; unit: layer.u; dialog: layer.screens ? layer.screens.notice : null }
}
