import QtQuick
import Ludo.Tables

// The pawn colour toggles: a disc per colour, the chosen one ringed in gold and marked.
Row {
    id: colors
    property real unit: 1
    property var choices: []
    property string selected
    signal chosen(string color)
    spacing: 14 * unit

    function shade(name) {
        return { red: ["#ff6f61", "#c62828"], green: ["#7ed957", "#2e7d32"],
                 blue: ["#64b5f6", "#1565c0"], yellow: ["#fff176", "#f9a825"] }[name] || ["#ffffff", "#888888"]
    }

    Repeater {
        model: colors.choices
        Item {
            objectName: "color_" + modelData
            width: 40 * colors.unit
            height: width
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                color: "transparent"
                border.color: colors.selected === modelData ? "#f4d000" : "transparent"
                border.width: 3 * colors.unit
            }
            Rectangle {
                anchors.centerIn: parent
                width: parent.width - 10 * colors.unit
                height: width
                radius: width / 2
                border.color: "#ffffff"
                border.width: 2 * colors.unit
                gradient: Gradient {
                    GradientStop { position: 0.0; color: colors.shade(modelData)[0] }
                    GradientStop { position: 1.0; color: colors.shade(modelData)[1] }
                }
                // A pawn's head and body in the disc.
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: parent.height * 0.2
                    width: parent.width * 0.3; height: width; radius: width / 2
                    color: "#ffffff"; opacity: 0.85
                }
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: parent.height * 0.48
                    width: parent.width * 0.46; height: parent.height * 0.3; radius: height / 3
                    color: "#ffffff"; opacity: 0.85
                }
            }
            Text {
                visible: colors.selected === modelData
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                text: "\u2714"
                color: "#f4d000"
                font.pixelSize: 13 * colors.unit
                font.bold: true
            }
            MouseArea { anchors.fill: parent; onClicked: colors.chosen(modelData) }
        }
    }
}
