import QtQuick
import QtQuick.Shapes

// Our five-pointed star for the safe squares.
Shape {
    id: star
    property color fillColor: "#ffffff"
    property color strokeColor: "transparent"
    property real strokeWidth: 0
    property real innerRatio: 0.45

    antialiasing: true
    ShapePath {
        fillColor: star.fillColor
        strokeColor: star.strokeColor
        strokeWidth: star.strokeWidth
        joinStyle: ShapePath.RoundJoin
        PathPolyline {
            path: {
                const pts = [];
                const cx = star.width / 2, cy = star.height / 2 + star.height * 0.04;
                const r = Math.min(star.width, star.height) / 2 - star.strokeWidth;
                for (let i = 0; i <= 10; ++i) {
                    const a = -Math.PI / 2 + i * Math.PI / 5;
                    const rr = (i % 2 === 0) ? r : r * star.innerRatio;
                    pts.push(Qt.point(cx + rr * Math.cos(a), cy + rr * Math.sin(a)));
                }
                return pts;
            }
        }
    }
}
