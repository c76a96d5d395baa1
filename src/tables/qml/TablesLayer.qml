import QtQuick
import Ludo.Tables

// The table set-up dialogs, drawn above the scenes and below the information screens and the
// shared feedback. A dialog's view is made when it shows and let go once it has closed. Sizes are
// in units of a 360 x 640 design.
Item {
    id: layer
    property QtObject screens
    readonly property real u: Math.max(0.5, Math.min(width / 360, height / 640))

    Loader {
        anchors.fill: parent
        active: layer.screens !== null && layer.screens.online.visible
        z: layer.screens !== null ? layer.screens.online.panel.z : 0
        sourceComponent: OnlineGameSettingsView { unit: layer.u; dialog: layer.screens.online }
    }
    Loader {
        anchors.fill: parent
        active: layer.screens !== null && layer.screens.turboTimer.visible
        z: layer.screens !== null ? layer.screens.turboTimer.panel.z : 0
        sourceComponent: TurboTimerView { unit: layer.u; dialog: layer.screens.turboTimer }
    }
    Loader {
        anchors.fill: parent
        active: layer.screens !== null && layer.screens.computer.visible
        z: layer.screens !== null ? layer.screens.computer.panel.z : 0
        sourceComponent: ComputerDialogView { unit: layer.u; dialog: layer.screens.computer }
    }
    Loader {
        anchors.fill: parent
        active: layer.screens !== null && layer.screens.offline.visible
        z: layer.screens !== null ? layer.screens.offline.panel.z : 0
        sourceComponent: OfflineDialogView { unit: layer.u; dialog: layer.screens.offline }
    }
}
