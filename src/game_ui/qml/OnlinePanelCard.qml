import QtQuick
import Ludo.Game

// The card the online table's panels are drawn on: the palette's panel colours with a light rim.
Rectangle {
    property real u: 1
    radius: 18 * u
    border.color: Qt.rgba(1, 1, 1, 0.35)
    border.width: 1.5 * u
    gradient: Gradient {
        GradientStop { position: 0.0; color: TextPalette.onlinePanel.top }
        GradientStop { position: 1.0; color: TextPalette.onlinePanel.bottom }
    }
}
