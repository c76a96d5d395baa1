import QtQuick
import Ludo.Tables

// The table set-up dialogs, drawn above the scenes and below the information screens and the
// shared feedback. A dialog's view is made when it shows and let go once it has closed. Sizes are
// in units of a 360 x 640 design.
Item {
    id: tablesLayer
    property QtObject screens
    readonly property real u: Math.max(0.5, Math.min(width / 360, height / 640))

    Loader {
        anchors.fill: parent
        active: tablesLayer.screens !== null && tablesLayer.screens.online.visible
        z: tablesLayer.screens !== null ? tablesLayer.screens.online.panel.z : 0
        sourceComponent: OnlineGameSettingsView { unit: tablesLayer.u; dialog: tablesLayer.screens.online }
    }
    Loader {
        anchors.fill: parent
        active: tablesLayer.screens !== null && tablesLayer.screens.turboTimer.visible
        z: tablesLayer.screens !== null ? tablesLayer.screens.turboTimer.panel.z : 0
        sourceComponent: TurboTimerView { unit: tablesLayer.u; dialog: tablesLayer.screens.turboTimer }
    }
    Loader {
        anchors.fill: parent
        active: tablesLayer.screens !== null && tablesLayer.screens.privateTable.visible
        z: tablesLayer.screens !== null ? tablesLayer.screens.privateTable.panel.z : 0
        sourceComponent: PrivateDialogView { unit: tablesLayer.u; dialog: tablesLayer.screens.privateTable }
    }
    Loader {
        anchors.fill: parent
        active: tablesLayer.screens !== null && tablesLayer.screens.computer.visible
        z: tablesLayer.screens !== null ? tablesLayer.screens.computer.panel.z : 0
        sourceComponent: ComputerDialogView { unit: tablesLayer.u; dialog: tablesLayer.screens.computer }
    }
    Loader {
        anchors.fill: parent
        active: tablesLayer.screens !== null && tablesLayer.screens.offline.visible
        z: tablesLayer.screens !== null ? tablesLayer.screens.offline.panel.z : 0
        sourceComponent: OfflineDialogView { unit: tablesLayer.u; dialog: tablesLayer.screens.offline }
    }
}
