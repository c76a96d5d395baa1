import QtQuick
import QtQuick.Shapes
import Ludo.Game

// The ribbon banner of the win dialog with its title; gold for a win, silver-blue for a loss.
Item {
    id: banner
    property string text: ""
    property bool gold: true
    property real u: 1

    readonly property var swatch: gold ? TextPalette.winBanner : TextPalette.loseBanner
    readonly property color face: swatch.bottom
    readonly property color edge: gold ? "#9a6a00" : "#2c4560"

    width: 264 * u
    height: 64 * u

    Shape {
        anchors.fill: parent
        antialiasing: true
        // Ribbon tails behind the face.
        ShapePath {
            fillColor: banner.edge
            strokeColor: "transparent"
            startX: 0; startY: banner.height * 0.3
            PathLine { x: banner.width * 0.16; y: banner.height * 0.3 }
            PathLine { x: banner.width * 0.16; y: banner.height * 0.95 }
            PathLine { x: 0; y: banner.height * 0.95 }
            PathLine { x: banner.width * 0.06; y: banner.height * 0.62 }
            PathLine { x: 0; y: banner.height * 0.3 }
        }
        ShapePath {
            fillColor: banner.edge
            strokeColor: "transparent"
            startX: banner.width; startY: banner.height * 0.3
            PathLine { x: banner.width * 0.84; y: banner.height * 0.3 }
            PathLine { x: banner.width * 0.84; y: banner.height * 0.95 }
            PathLine { x: banner.width; y: banner.height * 0.95 }
            PathLine { x: banner.width * 0.94; y: banner.height * 0.62 }
            PathLine { x: banner.width; y: banner.height * 0.3 }
        }
        ShapePath {
            strokeColor: "#fff3c4"
            strokeWidth: 2 * banner.u
            fillGradient: LinearGradient {
                x1: 0; y1: 0; x2: 0; y2: banner.height
                GradientStop { position: 0.0; color: banner.swatch.top }
                GradientStop { position: 1.0; color: banner.swatch.bottom }
            }
            startX: banner.width * 0.1; startY: banner.height * 0.08
            PathQuad { x: banner.width * 0.9; y: banner.height * 0.08; controlX: banner.width * 0.5; controlY: -banner.height * 0.12 }
            PathLine { x: banner.width * 0.9; y: banner.height * 0.76 }
            PathQuad { x: banner.width * 0.1; y: banner.height * 0.76; controlX: banner.width * 0.5; controlY: banner.height * 0.56 }
            PathLine { x: banner.width * 0.1; y: banner.height * 0.08 }
        }
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        y: banner.height * 0.1
        height: banner.height * 0.56
        verticalAlignment: Text.AlignVCenter
        text: banner.text
        color: banner.swatch.ink
        font.pixelSize: 28 * banner.u
        font.bold: true
        font.letterSpacing: 2 * banner.u
    }
}
