import QtQuick

// The felt-green backdrop every screen sits on, with a faint diamond pattern of our own.
Rectangle {
    gradient: Gradient {
        GradientStop { position: 0.0; color: "#14624a" }
        GradientStop { position: 1.0; color: "#08281f" }
    }
    Canvas {
        anchors.fill: parent
        opacity: 0.08
        // The weave keeps its look at every window size (drawn for a 360 wide screen).
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            if (width <= 0 || height <= 0)
                return;
            ctx.strokeStyle = "#ffffff";
            ctx.lineWidth = Math.max(1, width / 360);
            const step = 24 * width / 360;
            for (let x = -height; x < width; x += step) {
                ctx.beginPath(); ctx.moveTo(x, 0); ctx.lineTo(x + height, height); ctx.stroke();
                ctx.beginPath(); ctx.moveTo(x + height, 0); ctx.lineTo(x, height); ctx.stroke();
            }
        }
    }
}
