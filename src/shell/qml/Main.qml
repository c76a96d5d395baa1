import QtQuick
import QtQuick.Window
import Ludo.Feedback

// The one window. Screens are laid out on a 360 logical pixel wide stage that is scaled to the
// window, so the same layout fits every phone; the shared feedback layer is drawn above them.
Window {
    id: window
    width: 360
    height: 640
    visible: true
    title: qsTr("Ludo")
    color: "#0b3d2e"

    Item {
        id: stage
        readonly property real stageScale: window.width / 360
        width: 360
        height: window.height / stageScale
        scale: stageScale
        transformOrigin: Item.TopLeft
        focus: true

        Loader {
            id: scene
            objectName: "sceneLoader"
            anchors.fill: parent
            source: App.scenes.activeSceneUrl
            // The game screen draws the table of the context while it is open.
            onLoaded: if (item.hasOwnProperty("game")) item.game = Qt.binding(() => App.game)
        }

        Loader {
            anchors.fill: parent
            sourceComponent: DeveloperMenuView {
                menu: App.developerMenu
                cornerButton: App.developerMenuEnabled
            }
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
