import QtQuick
import Ludo.Game

// The table felt behind the board: a deep green with a soft light in the middle and a faint
// diamond weave of our own.
Rectangle {
    gradient: Gradient {
        GradientStop { position: 0.0; color: TextPalette.feltTop }
        GradientStop { position: 0.5; color: TextPalette.feltMiddle }
        GradientStop { position: 1.0; color: TextPalette.feltBottom }
    }
    Canvas {
        anchors.fill: parent
        opacity: 0.07
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            ctx.strokeStyle = "#ffffff";
            ctx.lineWidth = Math.max(1, width / 360);
            const step = width / 15;
            for (let x = -height; x < width; x += step) {
                ctx.beginPath(); ctx.moveTo(x, 0); ctx.lineTo(x + height, height); ctx.stroke();
                ctx.beginPath(); ctx.moveTo(x + height, 0); ctx.lineTo(x, height); ctx.stroke();
            }
        }
    }
}
