import QtQuick
import QtQuick.Shapes

// Line icons of the game menu, drawn by us: "close", "settings", "rules", "exit".
Shape {
    id: icon
    property string kind: "close"
    property color color: "#ffffff"
    readonly property real w: width
    readonly property real lw: Math.max(1.5, width * 0.1)

    antialiasing: true
    ShapePath {
        strokeColor: icon.kind === "close" ? icon.color : "transparent"
        strokeWidth: icon.lw
        fillColor: "transparent"
        capStyle: ShapePath.RoundCap
        startX: icon.w * 0.22; startY: icon.w * 0.22
        PathLine { x: icon.w * 0.78; y: icon.w * 0.78 }
        PathMove { x: icon.w * 0.78; y: icon.w * 0.22 }
        PathLine { x: icon.w * 0.22; y: icon.w * 0.78 }
    }
    ShapePath {
        // Gear: a toothed rim with a hole.
        strokeColor: icon.kind === "settings" ? icon.color : "transparent"
        strokeWidth: icon.lw * 0.8
        fillColor: "transparent"
        joinStyle: ShapePath.RoundJoin
        PathPolyline {
            path: {
                const pts = [];
                const c = icon.w / 2;
                for (let i = 0; i <= 48; ++i) {
                    const a = i / 48 * Math.PI * 2;
                    const tooth = Math.floor(i / 3) % 2 === 0;
                    const r = icon.w * (tooth ? 0.44 : 0.34);
                    pts.push(Qt.point(c + r * Math.cos(a), c + r * Math.sin(a)));
                }
                return pts;
            }
        }
    }
    ShapePath {
        strokeColor: icon.kind === "settings" ? icon.color : "transparent"
        strokeWidth: icon.lw * 0.8
        fillColor: "transparent"
        PathAngleArc {
            centerX: icon.w / 2; centerY: icon.w / 2
            radiusX: icon.w * 0.13; radiusY: icon.w * 0.13
            startAngle: 0; sweepAngle: 360
        }
    }
    ShapePath {
        // Open book.
        strokeColor: icon.kind === "rules" ? icon.color : "transparent"
        strokeWidth: icon.lw * 0.8
        fillColor: "transparent"
        joinStyle: ShapePath.RoundJoin
        startX: icon.w * 0.5; startY: icon.w * 0.28
        PathQuad { x: icon.w * 0.08; y: icon.w * 0.24; controlX: icon.w * 0.3; controlY: icon.w * 0.16 }
        PathLine { x: icon.w * 0.08; y: icon.w * 0.78 }
        PathQuad { x: icon.w * 0.5; y: icon.w * 0.82; controlX: icon.w * 0.3; controlY: icon.w * 0.7 }
        PathQuad { x: icon.w * 0.92; y: icon.w * 0.78; controlX: icon.w * 0.7; controlY: icon.w * 0.7 }
        PathLine { x: icon.w * 0.92; y: icon.w * 0.24 }
        PathQuad { x: icon.w * 0.5; y: icon.w * 0.28; controlX: icon.w * 0.7; controlY: icon.w * 0.16 }
        PathLine { x: icon.w * 0.5; y: icon.w * 0.82 }
    }
    ShapePath {
        // Door with an arrow leaving it.
        strokeColor: icon.kind === "exit" ? icon.color : "transparent"
        strokeWidth: icon.lw * 0.8
        fillColor: "transparent"
        joinStyle: ShapePath.RoundJoin
        capStyle: ShapePath.RoundCap
        startX: icon.w * 0.52; startY: icon.w * 0.3
        PathLine { x: icon.w * 0.52; y: icon.w * 0.12 }
        PathLine { x: icon.w * 0.12; y: icon.w * 0.12 }
        PathLine { x: icon.w * 0.12; y: icon.w * 0.88 }
        PathLine { x: icon.w * 0.52; y: icon.w * 0.88 }
        PathLine { x: icon.w * 0.52; y: icon.w * 0.7 }
        PathMove { x: icon.w * 0.34; y: icon.w * 0.5 }
        PathLine { x: icon.w * 0.9; y: icon.w * 0.5 }
        PathMove { x: icon.w * 0.74; y: icon.w * 0.34 }
        PathLine { x: icon.w * 0.9; y: icon.w * 0.5 }
        PathLine { x: icon.w * 0.74; y: icon.w * 0.66 }
    }
}
