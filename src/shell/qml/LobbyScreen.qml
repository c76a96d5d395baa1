import QtQuick
import Ludo.Account
import Ludo.Lobby

// The lobby over the shared background, with the dialogs it opens through the screen router and
// the mobile verification dialog.
Item {
    id: screen
    readonly property real u: Math.min(width / 360, height / 640)

    SceneBackground { anchors.fill: parent }
    LobbyView {
        objectName: "lobbyView"
        anchors.fill: parent
        lobby: App.lobby === undefined ? null : App.lobby
        developerMenu: App.developerMenu === undefined ? null : App.developerMenu
        reserveCorner: App.developerMenuEnabled === true
        onLogoutRequested: App.logout()
    }
    ScreenPlaceholderView {
        objectName: "screenRouterView"
        anchors.fill: parent
        u: screen.u
        router: App.screenRouter === undefined ? null : App.screenRouter
    }
    MobileVerificationView {
        objectName: "mobileVerificationDialog"
        anchors.fill: parent
        u: screen.u
        dialog: App.mobileVerification
    }
}
