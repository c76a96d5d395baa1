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
        onPaint: {
            const ctx = getContext("2d");
            ctx.strokeStyle = "#ffffff";
            ctx.lineWidth = 1;
            for (let x = -height; x < width; x += 24) {
                ctx.beginPath(); ctx.moveTo(x, 0); ctx.lineTo(x + height, height); ctx.stroke();
                ctx.beginPath(); ctx.moveTo(x + height, 0); ctx.lineTo(x, height); ctx.stroke();
            }
        }
    }
}
