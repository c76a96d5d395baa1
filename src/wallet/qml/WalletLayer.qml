import QtQuick
import Ludo.Wallet

// The wallet's dialogs and the desktop share sheet, drawn above the scenes and the information
// screens and below the shared feedback. A view is made while its dialog shows,
// named by its file, not its type, so its type is loaded then too, not with the window. Sizes are in
// units of a 360 x 640 design.
Item {
    id: walletLayer
    property QtObject welcomeBonus
    property QtObject share
    readonly property real u: Math.max(0.5, Math.min(width / 360, height / 640))

    Loader {
        anchors.fill: parent
        active: walletLayer.welcomeBonus !== null && walletLayer.welcomeBonus.visible
        z: walletLayer.welcomeBonus !== null ? walletLayer.welcomeBonus.panel.z : 0
        source: "WelcomeBonusView.qml"
        onLoaded: {
            item.unit = Qt.binding(() => walletLayer.u);
            item.dialog = Qt.binding(() => walletLayer.welcomeBonus);
        }
    }
    Loader {
        anchors.fill: parent
        active: walletLayer.share !== null && walletLayer.share.visible
        z: walletLayer.share !== null ? walletLayer.share.panel.z : 0
        source: "ShareView.qml"
        onLoaded: {
            item.unit = Qt.binding(() => walletLayer.u);
            item.sheet = Qt.binding(() => walletLayer.share);
        }
    }
}
