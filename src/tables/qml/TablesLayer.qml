import QtQuick
import Ludo.Tables

// The table set-up dialogs, drawn above the scenes and below the information screens and the
// shared feedback. A dialog's view is made when it shows and let go once it has closed;
// each is named by its file, not its type, so its type is loaded then too, not with the window. Sizes are
// in units of a 360 x 640 design.
Item {
    id: tablesLayer
    property QtObject screens
    readonly property real u: Math.max(0.5, Math.min(width / 360, height / 640))

    Loader {
        anchors.fill: parent
        active: tablesLayer.screens !== null && tablesLayer.screens.online.visible
        z: tablesLayer.screens !== null ? tablesLayer.screens.online.panel.z : 0
        source: "OnlineGameSettingsView.qml"
        onLoaded: {
            item.unit = Qt.binding(() => tablesLayer.u);
            item.dialog = Qt.binding(() => tablesLayer.screens.online);
        }
    }
    Loader {
        anchors.fill: parent
        active: tablesLayer.screens !== null && tablesLayer.screens.turboTimer.visible
        z: tablesLayer.screens !== null ? tablesLayer.screens.turboTimer.panel.z : 0
        source: "TurboTimerView.qml"
        onLoaded: {
            item.unit = Qt.binding(() => tablesLayer.u);
            item.dialog = Qt.binding(() => tablesLayer.screens.turboTimer);
        }
    }
    Loader {
        anchors.fill: parent
        active: tablesLayer.screens !== null && tablesLayer.screens.privateTable.visible
        z: tablesLayer.screens !== null ? tablesLayer.screens.privateTable.panel.z : 0
        source: "PrivateDialogView.qml"
        onLoaded: {
            item.unit = Qt.binding(() => tablesLayer.u);
            item.dialog = Qt.binding(() => tablesLayer.screens.privateTable);
        }
    }
    Loader {
        anchors.fill: parent
        active: tablesLayer.screens !== null && tablesLayer.screens.computer.visible
        z: tablesLayer.screens !== null ? tablesLayer.screens.computer.panel.z : 0
        source: "ComputerDialogView.qml"
        onLoaded: {
            item.unit = Qt.binding(() => tablesLayer.u);
            item.dialog = Qt.binding(() => tablesLayer.screens.computer);
        }
    }
    Loader {
        anchors.fill: parent
        active: tablesLayer.screens !== null && tablesLayer.screens.offline.visible
        z: tablesLayer.screens !== null ? tablesLayer.screens.offline.panel.z : 0
        source: "OfflineDialogView.qml"
        onLoaded: {
            item.unit = Qt.binding(() => tablesLayer.u);
            item.dialog = Qt.binding(() => tablesLayer.screens.offline);
        }
    }
}
