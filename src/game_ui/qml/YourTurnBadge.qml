import QtQuick
import Ludo.Game

// "Your turn" badge under the local seat. Its plate pulses and the words stay still: a scaled text
// is laid out and drawn again on every frame of the pulse.
Item {
    id: badge
    property real u: 1
    width: turnText.implicitWidth + 32 * u
    height: 30 * u

    Rectangle {
        objectName: "yourTurnPlate"
        anchors.fill: parent
        radius: height / 2
        gradient: Gradient {
            GradientStop { position: 0.0; color: TextPalette.yourTurn.top }
            GradientStop { position: 1.0; color: TextPalette.yourTurn.bottom }
        }
        border.color: "#ffffff"
        border.width: 2 * badge.u
        scale: pulse.value
    }
    Text {
        id: turnText
        anchors.centerIn: parent
        text: L10n.text("table.your_turn", L10n.revision)
        color: TextPalette.yourTurn.ink
        font.pixelSize: 14 * badge.u
        font.bold: true
    }
    DecorativeLoop {
        id: pulse
        running: badge.visible
        from: 1
        to: 1.08
        duration: 450
        easing: Easing.InOutSine
    }
}
