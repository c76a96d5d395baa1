import QtQuick

// Our own small drawings for the lobby's entries and buttons, painted once per size.
Canvas {
    id: glyph
    property string kind: "pawns2"
    property color ink: "#ffffff"
    property color accent: "#1b1b1b"
    onKindChanged: requestPaint()
    onInkChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    function pawn(ctx, x, y, s, color) {
        ctx.fillStyle = color;
        ctx.beginPath(); ctx.arc(x, y - s * 0.55, s * 0.28, 0, 2 * Math.PI); ctx.fill();
        ctx.beginPath();
        ctx.moveTo(x - s * 0.42, y + s * 0.45);
        ctx.quadraticCurveTo(x - s * 0.34, y - s * 0.25, x, y - s * 0.3);
        ctx.quadraticCurveTo(x + s * 0.34, y - s * 0.25, x + s * 0.42, y + s * 0.45);
        ctx.closePath(); ctx.fill();
        ctx.fillRect(x - s * 0.5, y + s * 0.4, s, s * 0.16);
    }

    onPaint: {
        const ctx = getContext("2d");
        ctx.reset();
        const w = width, h = height, s = Math.min(w, h);
        if (s <= 0)
            return;
        const cx = w / 2, cy = h / 2;
        ctx.lineCap = "round";
        ctx.lineJoin = "round";
        ctx.strokeStyle = ink;
        ctx.fillStyle = ink;
        ctx.lineWidth = s * 0.08;
        switch (kind) {
        case "pawns2":
            pawn(ctx, cx - s * 0.2, cy + s * 0.05, s * 0.5, "#ffffff");
            pawn(ctx, cx + s * 0.2, cy + s * 0.05, s * 0.5, "#ffe27a");
            break;
        case "pawns4":
            pawn(ctx, cx - s * 0.3, cy + s * 0.1, s * 0.36, "#ff8a80");
            pawn(ctx, cx - s * 0.1, cy + s * 0.02, s * 0.36, "#b9f6ca");
            pawn(ctx, cx + s * 0.1, cy + s * 0.1, s * 0.36, "#80d8ff");
            pawn(ctx, cx + s * 0.3, cy + s * 0.02, s * 0.36, "#ffe57f");
            break;
        case "timer":
            ctx.beginPath(); ctx.arc(cx, cy + s * 0.04, s * 0.36, 0, 2 * Math.PI); ctx.stroke();
            ctx.fillRect(cx - s * 0.08, cy - s * 0.46, s * 0.16, s * 0.08);
            ctx.beginPath(); ctx.moveTo(cx, cy + s * 0.04); ctx.lineTo(cx, cy - s * 0.2);
            ctx.moveTo(cx, cy + s * 0.04); ctx.lineTo(cx + s * 0.16, cy + s * 0.12); ctx.stroke();
            break;
        case "turbo":
            ctx.beginPath();
            ctx.moveTo(cx + s * 0.1, cy - s * 0.46); ctx.lineTo(cx - s * 0.26, cy + s * 0.06);
            ctx.lineTo(cx - s * 0.02, cy + s * 0.06); ctx.lineTo(cx - s * 0.12, cy + s * 0.46);
            ctx.lineTo(cx + s * 0.28, cy - s * 0.08); ctx.lineTo(cx + s * 0.03, cy - s * 0.08);
            ctx.closePath(); ctx.fill();
            break;
        case "lock":
            ctx.beginPath(); ctx.arc(cx, cy - s * 0.1, s * 0.2, Math.PI, 0); ctx.stroke();
            ctx.fillRect(cx - s * 0.32, cy - s * 0.1, s * 0.64, s * 0.5);
            ctx.fillStyle = accent;
            ctx.beginPath(); ctx.arc(cx, cy + s * 0.1, s * 0.07, 0, 2 * Math.PI); ctx.fill();
            ctx.fillRect(cx - s * 0.03, cy + s * 0.1, s * 0.06, s * 0.16);
            break;
        case "computer":
            ctx.lineWidth = s * 0.07;
            ctx.strokeRect(cx - s * 0.38, cy - s * 0.36, s * 0.76, s * 0.5);
            ctx.fillRect(cx - s * 0.06, cy + s * 0.14, s * 0.12, s * 0.14);
            ctx.fillRect(cx - s * 0.24, cy + s * 0.28, s * 0.48, s * 0.08);
            ctx.beginPath(); ctx.arc(cx - s * 0.12, cy - s * 0.12, s * 0.05, 0, 2 * Math.PI); ctx.fill();
            ctx.beginPath(); ctx.arc(cx + s * 0.12, cy - s * 0.12, s * 0.05, 0, 2 * Math.PI); ctx.fill();
            break;
        case "phone":
            ctx.lineWidth = s * 0.07;
            ctx.strokeRect(cx - s * 0.2, cy - s * 0.42, s * 0.4, s * 0.84);
            pawn(ctx, cx, cy + s * 0.06, s * 0.36, ink);
            break;
        case "trophy":
            ctx.beginPath();
            ctx.moveTo(cx - s * 0.3, cy - s * 0.4); ctx.lineTo(cx + s * 0.3, cy - s * 0.4);
            ctx.quadraticCurveTo(cx + s * 0.3, cy + s * 0.1, cx, cy + s * 0.12);
            ctx.quadraticCurveTo(cx - s * 0.3, cy + s * 0.1, cx - s * 0.3, cy - s * 0.4);
            ctx.fill();
            ctx.lineWidth = s * 0.06;
            ctx.beginPath(); ctx.arc(cx - s * 0.3, cy - s * 0.22, s * 0.12, Math.PI * 0.5, Math.PI * 1.5); ctx.stroke();
            ctx.beginPath(); ctx.arc(cx + s * 0.3, cy - s * 0.22, s * 0.12, -Math.PI * 0.5, Math.PI * 0.5); ctx.stroke();
            ctx.fillRect(cx - s * 0.05, cy + s * 0.1, s * 0.1, s * 0.18);
            ctx.fillRect(cx - s * 0.22, cy + s * 0.28, s * 0.44, s * 0.1);
            break;
        case "bell":
            ctx.beginPath();
            ctx.moveTo(cx - s * 0.34, cy + s * 0.22);
            ctx.quadraticCurveTo(cx - s * 0.24, cy + s * 0.1, cx - s * 0.24, cy - s * 0.08);
            ctx.quadraticCurveTo(cx - s * 0.22, cy - s * 0.36, cx, cy - s * 0.36);
            ctx.quadraticCurveTo(cx + s * 0.22, cy - s * 0.36, cx + s * 0.24, cy - s * 0.08);
            ctx.quadraticCurveTo(cx + s * 0.24, cy + s * 0.1, cx + s * 0.34, cy + s * 0.22);
            ctx.closePath(); ctx.fill();
            ctx.beginPath(); ctx.arc(cx, cy + s * 0.3, s * 0.09, 0, 2 * Math.PI); ctx.fill();
            break;
        case "gear":
            ctx.lineWidth = s * 0.12;
            ctx.beginPath(); ctx.arc(cx, cy, s * 0.24, 0, 2 * Math.PI); ctx.stroke();
            ctx.lineWidth = s * 0.1;
            for (let i = 0; i < 8; ++i) {
                const a = i * Math.PI / 4;
                ctx.beginPath();
                ctx.moveTo(cx + Math.cos(a) * s * 0.3, cy + Math.sin(a) * s * 0.3);
                ctx.lineTo(cx + Math.cos(a) * s * 0.42, cy + Math.sin(a) * s * 0.42);
                ctx.stroke();
            }
            break;
        case "menu":
            for (let i = -1; i <= 1; ++i) {
                ctx.beginPath(); ctx.arc(cx, cy + i * s * 0.28, s * 0.09, 0, 2 * Math.PI); ctx.fill();
            }
            break;
        case "podium":
            ctx.fillRect(cx - s * 0.42, cy, s * 0.26, s * 0.36);
            ctx.fillRect(cx - s * 0.13, cy - s * 0.24, s * 0.26, s * 0.6);
            ctx.fillRect(cx + s * 0.16, cy + s * 0.1, s * 0.26, s * 0.26);
            break;
        case "person":
            ctx.beginPath(); ctx.arc(cx, cy - s * 0.16, s * 0.18, 0, 2 * Math.PI); ctx.fill();
            ctx.beginPath(); ctx.arc(cx, cy + s * 0.44, s * 0.36, Math.PI, 0); ctx.fill();
            break;
        case "share":
            ctx.lineWidth = s * 0.07;
            ctx.beginPath(); ctx.moveTo(cx + s * 0.24, cy - s * 0.26); ctx.lineTo(cx - s * 0.22, cy);
            ctx.lineTo(cx + s * 0.24, cy + s * 0.26); ctx.stroke();
            for (const p of [[0.24, -0.26], [-0.22, 0], [0.24, 0.26]]) {
                ctx.beginPath(); ctx.arc(cx + p[0] * s, cy + p[1] * s, s * 0.12, 0, 2 * Math.PI); ctx.fill();
            }
            break;
        case "chat":
            ctx.beginPath(); ctx.arc(cx, cy - s * 0.04, s * 0.34, 0, 2 * Math.PI); ctx.fill();
            ctx.beginPath(); ctx.moveTo(cx - s * 0.3, cy + s * 0.16); ctx.lineTo(cx - s * 0.38, cy + s * 0.4);
            ctx.lineTo(cx - s * 0.1, cy + s * 0.26); ctx.fill();
            ctx.fillStyle = accent;
            ctx.beginPath(); ctx.arc(cx, cy - s * 0.04, s * 0.14, 0, 2 * Math.PI); ctx.fill();
            break;
        case "play":
            ctx.fillRect(cx - s * 0.4, cy - s * 0.28, s * 0.8, s * 0.56);
            ctx.fillStyle = accent;
            ctx.beginPath(); ctx.moveTo(cx - s * 0.1, cy - s * 0.16); ctx.lineTo(cx + s * 0.16, cy);
            ctx.lineTo(cx - s * 0.1, cy + s * 0.16); ctx.closePath(); ctx.fill();
            break;
        case "plane":
            ctx.beginPath(); ctx.moveTo(cx - s * 0.4, cy - s * 0.02); ctx.lineTo(cx + s * 0.38, cy - s * 0.32);
            ctx.lineTo(cx + s * 0.2, cy + s * 0.34); ctx.lineTo(cx - s * 0.04, cy + s * 0.1); ctx.closePath(); ctx.fill();
            break;
        case "coin":
            ctx.fillStyle = "#f6c400";
            ctx.beginPath(); ctx.arc(cx, cy, s * 0.44, 0, 2 * Math.PI); ctx.fill();
            ctx.strokeStyle = "#b98a00"; ctx.lineWidth = s * 0.08;
            ctx.beginPath(); ctx.arc(cx, cy, s * 0.3, 0, 2 * Math.PI); ctx.stroke();
            break;
        }
    }
}
