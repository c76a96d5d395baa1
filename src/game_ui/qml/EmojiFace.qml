import QtQuick

// Our drawn emoji, one per Emoji value (Like, Kiss, Angry, Claping, Cry, Music, Smile, Oops,
// Smoking, Tea). `frame` of a playing emoji sways and squeezes the still picture; the picture is
// painted once per type.
Item {
    id: face
    property int type: 0
    property int frame: -1
    property int frameCount: 12

    readonly property real phase: frame < 0 ? 0 : (frame / frameCount) * 2 * Math.PI

    Canvas {
        id: canvas
        anchors.fill: parent
        rotation: 10 * Math.sin(face.phase)
        scale: 1 + 0.12 * Math.sin(face.phase * 2)
        onWidthChanged: requestPaint()
        Connections {
            target: face
            function onTypeChanged() { canvas.requestPaint(); }
        }
        onPaint: {
            const ctx = getContext("2d");
            const w = width, h = height;
            const cx = w / 2, cy = h / 2, r = Math.min(w, h) * 0.44;
            ctx.reset();
            function disc(x, y, rr, fill) { ctx.beginPath(); ctx.arc(x, y, rr, 0, 2 * Math.PI); ctx.fillStyle = fill; ctx.fill(); }
            function line(points, stroke, widthRatio) {
                ctx.beginPath();
                ctx.moveTo(points[0], points[1]);
                for (let i = 2; i < points.length; i += 2)
                    ctx.lineTo(points[i], points[i + 1]);
                ctx.strokeStyle = stroke; ctx.lineWidth = r * widthRatio; ctx.lineCap = "round"; ctx.lineJoin = "round";
                ctx.stroke();
            }
            function head(fill) {
                disc(cx, cy, r, "#7a4a00");
                disc(cx, cy, r * 0.93, fill);
            }
            function eyes(dy) { disc(cx - r * 0.35, cy - r * 0.2 + (dy || 0), r * 0.11, "#3b2300"); disc(cx + r * 0.35, cy - r * 0.2 + (dy || 0), r * 0.11, "#3b2300"); }
            function heart(x, y, s, fill) {
                ctx.beginPath();
                ctx.moveTo(x, y + s * 0.35);
                ctx.bezierCurveTo(x - s, y - s * 0.35, x - s * 0.35, y - s, x, y - s * 0.4);
                ctx.bezierCurveTo(x + s * 0.35, y - s, x + s, y - s * 0.35, x, y + s * 0.35);
                ctx.fillStyle = fill; ctx.fill();
            }
            const yellow = "#ffcf33";
            switch (face.type) {
            case 0: // Like: a heart
                heart(cx, cy + r * 0.1, r * 1.05, "#e53935");
                disc(cx - r * 0.35, cy - r * 0.3, r * 0.14, "#ff8a80");
                break;
            case 1: // Kiss
                head(yellow);
                line([cx - r * 0.5, cy - r * 0.2, cx - r * 0.2, cy - r * 0.25], "#3b2300", 0.1);
                disc(cx + r * 0.35, cy - r * 0.2, r * 0.11, "#3b2300");
                disc(cx, cy + r * 0.4, r * 0.14, "#c2185b");
                heart(cx + r * 0.75, cy + r * 0.55, r * 0.35, "#e53935");
                break;
            case 2: // Angry
                head("#ff7043");
                eyes(r * 0.05);
                line([cx - r * 0.55, cy - r * 0.5, cx - r * 0.15, cy - r * 0.3], "#3b2300", 0.12);
                line([cx + r * 0.55, cy - r * 0.5, cx + r * 0.15, cy - r * 0.3], "#3b2300", 0.12);
                line([cx - r * 0.35, cy + r * 0.5, cx, cy + r * 0.35, cx + r * 0.35, cy + r * 0.5], "#3b2300", 0.1);
                break;
            case 3: // Claping: two palms and spark lines
                ctx.save(); ctx.translate(cx - r * 0.22, cy + r * 0.1); ctx.rotate(-0.35);
                ctx.fillStyle = "#ffb74d"; ctx.fillRect(-r * 0.28, -r * 0.55, r * 0.56, r * 1.1); ctx.restore();
                ctx.save(); ctx.translate(cx + r * 0.22, cy + r * 0.1); ctx.rotate(0.35);
                ctx.fillStyle = "#ffa726"; ctx.fillRect(-r * 0.28, -r * 0.55, r * 0.56, r * 1.1); ctx.restore();
                line([cx, cy - r * 0.95, cx, cy - r * 0.7], "#ffee58", 0.1);
                line([cx - r * 0.6, cy - r * 0.8, cx - r * 0.45, cy - r * 0.6], "#ffee58", 0.1);
                line([cx + r * 0.6, cy - r * 0.8, cx + r * 0.45, cy - r * 0.6], "#ffee58", 0.1);
                break;
            case 4: // Cry
                head(yellow);
                line([cx - r * 0.5, cy - r * 0.15, cx - r * 0.2, cy - r * 0.2], "#3b2300", 0.1);
                line([cx + r * 0.5, cy - r * 0.15, cx + r * 0.2, cy - r * 0.2], "#3b2300", 0.1);
                line([cx - r * 0.3, cy + r * 0.5, cx, cy + r * 0.35, cx + r * 0.3, cy + r * 0.5], "#3b2300", 0.1);
                disc(cx - r * 0.42, cy + r * 0.15, r * 0.14, "#29b6f6");
                disc(cx - r * 0.42, cy + r * 0.42, r * 0.1, "#29b6f6");
                break;
            case 5: // Music: a note
                disc(cx, cy, r, "#7e57c2");
                disc(cx - r * 0.2, cy + r * 0.35, r * 0.25, "#ffffff");
                line([cx + r * 0.02, cy + r * 0.35, cx + r * 0.02, cy - r * 0.55, cx + r * 0.45, cy - r * 0.35], "#ffffff", 0.14);
                break;
            case 6: // Smile
                head(yellow);
                eyes(0);
                ctx.beginPath(); ctx.arc(cx, cy + r * 0.05, r * 0.5, 0.15 * Math.PI, 0.85 * Math.PI);
                ctx.strokeStyle = "#3b2300"; ctx.lineWidth = r * 0.12; ctx.lineCap = "round"; ctx.stroke();
                break;
            case 7: // Oops
                head(yellow);
                eyes(-r * 0.05);
                disc(cx, cy + r * 0.4, r * 0.2, "#3b2300");
                disc(cx, cy + r * 0.42, r * 0.1, "#c62828");
                break;
            case 8: // Smoking: a face with a rising puff
                head(yellow);
                line([cx - r * 0.5, cy - r * 0.2, cx - r * 0.2, cy - r * 0.2], "#3b2300", 0.1);
                line([cx + r * 0.5, cy - r * 0.2, cx + r * 0.2, cy - r * 0.2], "#3b2300", 0.1);
                line([cx + r * 0.1, cy + r * 0.45, cx + r * 0.75, cy + r * 0.35], "#eeeeee", 0.16);
                disc(cx + r * 0.78, cy + r * 0.35, r * 0.08, "#ff7043");
                disc(cx + r * 0.8, cy - r * 0.2, r * 0.16, "#cfd8dc");
                disc(cx + r * 0.95, cy - r * 0.5, r * 0.12, "#cfd8dc");
                break;
            default: // Tea: a cup with steam
                ctx.fillStyle = "#ffffff";
                ctx.beginPath();
                ctx.moveTo(cx - r * 0.65, cy - r * 0.15); ctx.lineTo(cx + r * 0.45, cy - r * 0.15);
                ctx.lineTo(cx + r * 0.3, cy + r * 0.6); ctx.lineTo(cx - r * 0.5, cy + r * 0.6); ctx.closePath();
                ctx.fill();
                ctx.beginPath(); ctx.arc(cx + r * 0.5, cy + r * 0.15, r * 0.22, -0.5 * Math.PI, 0.5 * Math.PI);
                ctx.strokeStyle = "#ffffff"; ctx.lineWidth = r * 0.1; ctx.stroke();
                ctx.fillStyle = "#8d6e63"; ctx.fillRect(cx - r * 0.6, cy - r * 0.12, r * 1.0, r * 0.15);
                line([cx - r * 0.3, cy - r * 0.35, cx - r * 0.2, cy - r * 0.6, cx - r * 0.3, cy - r * 0.85], "#eceff1", 0.08);
                line([cx + r * 0.05, cy - r * 0.35, cx + r * 0.15, cy - r * 0.6, cx + r * 0.05, cy - r * 0.85], "#eceff1", 0.08);
                ctx.fillStyle = "#bcaaa4"; ctx.fillRect(cx - r * 0.8, cy + r * 0.62, r * 1.4, r * 0.12);
                break;
            }
        }
    }
}
