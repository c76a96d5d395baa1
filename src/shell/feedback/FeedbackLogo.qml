import QtQuick
import QtQuick.Shapes
import Ludo.Feedback

// Our logo: the name over a row of the four pawn colours.
Item {
    id: logo
    property real unit: 1
    implicitWidth: 220 * unit
    implicitHeight: 132 * unit

    Rectangle {
        id: plate
        anchors.horizontalCenter: parent.horizontalCenter
        y: 0
        width: parent.width
        height: parent.height * 0.52
        radius: height / 2
        border.color: "#f4d000"
        border.width: 3 * logo.unit
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#1f6f52" }
            GradientStop { position: 1.0; color: "#0b3d2e" }
        }
        Text {
            anchors.centerIn: parent
            text: L10n.text("shell.logo", L10n.revision)
            color: "#ffffff"
            style: Text.Raised
            styleColor: "#7a5c00"
            font.pixelSize: plate.height * 0.62
            font.bold: true
            font.letterSpacing: 6 * logo.unit
        }
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        spacing: 14 * logo.unit
        Repeater {
            model: ["#BC1419", "#039543", "#0F95E4", "#F4D000"]
            // A pawn: flat base, flared body, collar and round head.
            Item {
                id: pawn
                readonly property color tone: modelData
                width: 34 * logo.unit
                height: 50 * logo.unit
                Shape {
                    anchors.fill: parent
                    ShapePath {
                        fillColor: pawn.tone
                        strokeColor: Qt.darker(pawn.tone, 1.7)
                        strokeWidth: 1.5 * logo.unit
                        startX: pawn.width * 0.12; startY: pawn.height * 0.9
                        PathQuad { x: pawn.width * 0.40; y: pawn.height * 0.40; controlX: pawn.width * 0.32; controlY: pawn.height * 0.62 }
                        PathLine { x: pawn.width * 0.60; y: pawn.height * 0.40 }
                        PathQuad { x: pawn.width * 0.88; y: pawn.height * 0.9; controlX: pawn.width * 0.68; controlY: pawn.height * 0.62 }
                        PathLine { x: pawn.width * 0.12; y: pawn.height * 0.9 }
                    }
                }
                Rectangle {
                    // base
                    x: pawn.width * 0.03
                    y: pawn.height * 0.84
                    width: pawn.width * 0.94
                    height: pawn.height * 0.16
                    radius: height / 2
                    color: Qt.darker(pawn.tone, 1.25)
                    border.color: Qt.darker(pawn.tone, 1.7)
                    border.width: 1.5 * logo.unit
                }
                Rectangle {
                    // collar
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: pawn.height * 0.36
                    width: pawn.width * 0.56
                    height: pawn.height * 0.1
                    radius: height / 2
                    color: Qt.darker(pawn.tone, 1.2)
                    border.color: Qt.darker(pawn.tone, 1.7)
                    border.width: 1.5 * logo.unit
                }
                Rectangle {
                    // head
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 0
                    width: pawn.width * 0.56
                    height: width
                    radius: width / 2
                    border.color: Qt.darker(pawn.tone, 1.7)
                    border.width: 1.5 * logo.unit
                    gradient: Gradient {
                        GradientStop { position: 0.0; color: Qt.lighter(pawn.tone, 1.45) }
                        GradientStop { position: 1.0; color: pawn.tone }
                    }
                    Rectangle {
                        x: parent.width * 0.24
                        y: parent.height * 0.18
                        width: parent.width * 0.28
                        height: width
                        radius: width / 2
                        color: "#ffffff"
                        opacity: 0.6
                    }
                }
            }
        }
    }
}
