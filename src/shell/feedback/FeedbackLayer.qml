import QtQuick

// Drawn above every screen: the message dialogs (the most recently opened in front), the busy
// overlays above them and the toast on top. Laid out for a 360 x 640 portrait stage and scaled
// with the layer's size.
Item {
    id: layer
    property QtObject dialogManager
    property QtObject toast
    readonly property real unit: Math.max(0.5, Math.min(width / 360, height / 640))

    Item {
        id: dialogs
        anchors.fill: parent
        InfoDialogView {
            anchors.fill: parent
            unit: layer.unit
            dialog: layer.dialogManager ? layer.dialogManager.InfoDialog : null
        }
        ConfirmationDialogView {
            anchors.fill: parent
            unit: layer.unit
            dialog: layer.dialogManager ? layer.dialogManager.ConfirmationDialog : null
        }
        ExitGameDialogView {
            anchors.fill: parent
            unit: layer.unit
            dialog: layer.dialogManager ? layer.dialogManager.ExitGameDialog : null
        }
    }
    DataLoaderView {
        anchors.fill: parent
        unit: layer.unit
        loader: layer.dialogManager ? layer.dialogManager.DataLoaderDialog : null
    }
    LoaderView {
        anchors.fill: parent
        unit: layer.unit
        loader: layer.dialogManager ? layer.dialogManager.LoaderDialog : null
    }
    ToastView {
        anchors.fill: parent
        unit: layer.unit
        toast: layer.toast
    }
}
