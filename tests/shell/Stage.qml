import QtQuick
import Ludo.Feedback

// One of the shell's screens with the shared feedback drawn above it, as the main window does.
Item {
    id: stage
    property url screen
    Loader {
        anchors.fill: parent
        source: stage.screen
    }
    FeedbackLayer {
        anchors.fill: parent
        dialogManager: App.dialogs
        toast: App.toast
    }
}
