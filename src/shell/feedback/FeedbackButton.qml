import QtQuick
import Ludo.Feedback

// A rounded, gradient-filled button in one of the palette's swatches (ink over a gradient from top
// to bottom); taps are forwarded through `clicked`. The default is the safe answer's look.
Item {
    id: button
    property string text
    property real unit: 1
    property var swatch: TextPalette.safeChoice
    readonly property color topColor: swatch.top
    readonly property color bottomColor: swatch.bottom
    readonly property color textColor: swatch.ink
    signal clicked()

    implicitWidth: 124 * unit
    implicitHeight: 44 * unit

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 3 * button.unit
        radius: height / 2
        color: Qt.darker(button.bottomColor, 1.6)
    }
    Rectangle {
        id: face
        objectName: "buttonFace"
        width: parent.width
        height: parent.height - 3 * button.unit
        y: mouse.pressed ? 3 * button.unit : 0
        radius: height / 2
        border.color: Qt.lighter(button.topColor, 1.25)
        border.width: 1.5 * button.unit
        gradient: Gradient {
            GradientStop { position: 0.0; color: button.topColor }
            GradientStop { position: 1.0; color: button.bottomColor }
        }
        Rectangle {
            // gloss, kept above the text
            x: parent.height * 0.35
            y: 3 * button.unit
            width: parent.width - 2 * x
            height: parent.height * 0.18
            radius: height / 2
            color: "#ffffff"
            opacity: 0.22
        }
        Text {
            anchors.fill: parent
            anchors.leftMargin: 10 * button.unit
            anchors.rightMargin: 10 * button.unit
            text: button.text
            textFormat: Text.PlainText
            color: button.textColor
            font.pixelSize: 17 * button.unit
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
