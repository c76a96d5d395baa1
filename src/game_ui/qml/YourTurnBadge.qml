import QtQuick
import Ludo.Game

// "Your turn" badge under the local seat.
Rectangle {
    id: badge
    property real u: 1
    width: turnText.implicitWidth + 32 * u
    height: 30 * u
    radius: height / 2
    gradient: Gradient {
        GradientStop { position: 0.0; color: TextPalette.yourTurn.top }
        GradientStop { position: 1.0; color: TextPalette.yourTurn.bottom }
    }
    border.color: "#ffffff"
    border.width: 2 * u
    Text {
        id: turnText
        anchors.centerIn: parent
        text: qsTr("Your Turn")
        color: TextPalette.yourTurn.ink
        font.pixelSize: 14 * badge.u
        font.bold: true
    }
    scale: pulse.value
    DecorativeLoop {
        id: pulse
        running: badge.visible
        from: 1
        to: 1.08
        duration: 450
        easing: Easing.InOutSine
    }
}
