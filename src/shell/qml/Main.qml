import QtQuick
import Ludo.Feedback
import Ludo.Info
import Ludo.Tables
import Ludo.Wallet

// The one window. Every screen is laid out at the window's own size: each one sizes its parts in
// units of a 360 x 640 design (u = min(width / 360, height / 640)), so edges, dice and text are
// drawn at the display's resolution instead of being scaled up from a small picture. The shared
// feedback layer is drawn above them.
Window {
    id: window
    width: 360
    height: 640
    visible: true
    title: L10n.text("shell.title", L10n.revision)
    color: "#0b3d2e"

    Item {
        id: stage
        objectName: "stage"
        anchors.fill: parent
        focus: true

        Loader {
            id: scene
            objectName: "sceneLoader"
            anchors.fill: parent
            source: App.scenes.activeSceneUrl
            // The game screen draws the table of the context while it is open, and an online
            // table's panels around its board.
            onLoaded: {
                if (item.hasOwnProperty("game"))
                    item.game = Qt.binding(() => App.game)
                if (item.hasOwnProperty("online"))
                    item.online = Qt.binding(() => App.tablePanels)
            }
        }

        // The screen router's placeholders over the game screen (the game menu's settings); the
        // lobby draws its own.
        ScreenPlaceholderView {
            objectName: "gameScreenRouterView"
            anchors.fill: parent
            u: Math.min(width / 360, height / 640)
            router: App.screenRouter === undefined || App.scenes.activeScene !== "_Game" ? null : App.screenRouter
        }

        TablesLayer {
            objectName: "tablesLayer"
            anchors.fill: parent
            screens: App.tables
        }

        InfoLayer {
            objectName: "infoLayer"
            anchors.fill: parent
            screens: App.info
        }

        WalletLayer {
            objectName: "walletLayer"
            anchors.fill: parent
            welcomeBonus: App.welcomeBonus
            share: App.share
        }

        // The developer menu is made the first time it is wanted (its corner button with --dev,
        // or the menu opened from a screen) and kept from then on: without --dev most runs never
        // show it, and making its two dozen buttons took about 2 ms of the start-up. Named by its
        // file, so its type and imports are loaded then too.
        Loader {
            id: developerMenu
            objectName: "developerMenuLoader"
            anchors.fill: parent
            readonly property bool wanted: App.developerMenuEnabled
                                           || (App.developerMenu !== null && App.developerMenu.open)
            function make() {
                if (wanted && status === Loader.Null)
                    setSource("DeveloperMenuView.qml",
                              { menu: App.developerMenu, cornerButton: App.developerMenuEnabled })
            }
            onWantedChanged: make()
            Component.onCompleted: make()
        }

        FeedbackLayer {
            objectName: "feedbackLayer"
            anchors.fill: parent
            dialogManager: App.dialogs
            toast: App.toast
        }

        Keys.onBackPressed: App.dialogs.backPressed()
        Keys.onEscapePressed: App.dialogs.backPressed()
    }
}
