import QtQuick
import Ludo.Game

// The pill button of the table's dialogs, in one of the palette's button swatches (ink over a
// gradient from top to bottom).
Item {
    id: button
    property string text: ""
    property var swatch: TextPalette.greenButton
    property real u: 1
    signal clicked()

    implicitWidth: label.implicitWidth + 40 * u
    implicitHeight: 44 * u

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 3 * button.u
        radius: height / 2
        color: Qt.darker(button.swatch.bottom, 1.6)
    }
    Rectangle {
        objectName: "buttonFace"
        anchors.fill: parent
        anchors.bottomMargin: area.pressed ? 0 : 3 * button.u
        anchors.topMargin: area.pressed ? 3 * button.u : 0
        radius: height / 2
        gradient: Gradient {
            GradientStop { position: 0.0; color: button.swatch.top }
            GradientStop { position: 1.0; color: button.swatch.bottom }
        }
        border.color: Qt.lighter(button.swatch.top, 1.3)
        border.width: 1
        Text {
            id: label
            anchors.centerIn: parent
            // A longer word (another language) is drawn smaller rather than out of the button.
            width: Math.min(implicitWidth, parent.width - 12 * button.u)
            horizontalAlignment: Text.AlignHCenter
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 9 * button.u
            text: button.text
            textFormat: Text.PlainText
            color: button.swatch.ink
            font.pixelSize: 15 * button.u
            font.bold: true
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
