import QtQuick

// Drawn above every screen: the message dialogs (the most recently opened in front), the busy
// overlays above them and the toast on top. Laid out for a 360 x 640 portrait stage and scaled
// with the layer's size. Each view is made the first time it is needed and kept from then on: most
// runs never open most of them, and making them all at once was a fifth of the start-up. Each is
// named by its file, not its type, so its type (and what it imports) is loaded then too, not with
// the window.
Item {
    id: feedback
    property QtObject dialogManager
    property QtObject toast
    readonly property real unit: Math.max(0.5, Math.min(width / 360, height / 640))

    component OnFirstUse: Loader {
        property bool wanted: false
        anchors.fill: parent
        active: false
        onWantedChanged: if (wanted) active = true
        Component.onCompleted: if (wanted) active = true
    }

    Item {
        id: dialogs
        anchors.fill: parent
        OnFirstUse {
            id: infoDialog
            readonly property QtObject dialog: feedback.dialogManager ? feedback.dialogManager.InfoDialog : null
            wanted: dialog !== null && dialog.panel !== null && dialog.panel.visible
            source: "InfoDialogView.qml"
            onLoaded: {
                item.unit = Qt.binding(() => feedback.unit);
                item.dialog = Qt.binding(() => infoDialog.dialog);
            }
        }
        OnFirstUse {
            id: confirmationDialog
            readonly property QtObject dialog: feedback.dialogManager ? feedback.dialogManager.ConfirmationDialog : null
            wanted: dialog !== null && dialog.panel !== null && dialog.panel.visible
            source: "ConfirmationDialogView.qml"
            onLoaded: {
                item.unit = Qt.binding(() => feedback.unit);
                item.dialog = Qt.binding(() => confirmationDialog.dialog);
            }
        }
        OnFirstUse {
            id: exitDialog
            readonly property QtObject dialog: feedback.dialogManager ? feedback.dialogManager.ExitGameDialog : null
            wanted: dialog !== null && dialog.panel !== null && dialog.panel.visible
            source: "ExitGameDialogView.qml"
            onLoaded: {
                item.unit = Qt.binding(() => feedback.unit);
                item.dialog = Qt.binding(() => exitDialog.dialog);
            }
        }
    }
    OnFirstUse {
        id: dataLoader
        readonly property QtObject loader: feedback.dialogManager ? feedback.dialogManager.DataLoaderDialog : null
        wanted: loader !== null && loader.visible
        source: "DataLoaderView.qml"
        onLoaded: {
            item.unit = Qt.binding(() => feedback.unit);
            item.loader = Qt.binding(() => dataLoader.loader);
        }
    }
    OnFirstUse {
        id: busyOverlay
        readonly property QtObject loader: feedback.dialogManager ? feedback.dialogManager.LoaderDialog : null
        wanted: loader !== null && loader.visible
        // Named by its file, not its type, so the shapes module its logo needs is loaded with it
        // and not at start-up.
        source: "LoaderView.qml"
        onLoaded: {
            item.unit = Qt.binding(() => feedback.unit);
            item.loader = Qt.binding(() => busyOverlay.loader);
        }
    }
    OnFirstUse {
        wanted: feedback.toast !== null && feedback.toast.toasts.length > 0
        source: "ToastView.qml"
        onLoaded: {
            item.unit = Qt.binding(() => feedback.unit);
            item.toast = Qt.binding(() => feedback.toast);
        }
    }
}
