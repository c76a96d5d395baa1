import QtQuick
import Ludo.Tables

// The look every table dialog shares: a dimmed screen that swallows taps and a card with a title
// ribbon and a close button, popping in and out with the dialog's panel (scale, background opacity,
// visibility, drawing order). The dialog's own items go in the body; the card is as tall as they
// need, up to the screen.
Item {
    id: frame
    property QtObject dialog
    property real unit: 1
    property string title
    property real bodyHeight: 300 * unit
    default property alias body: content.data
    readonly property QtObject panel: dialog ? dialog.panel : null
    signal closeClicked()

    visible: panel !== null && panel.visible
    z: panel ? panel.z : 0

    Rectangle {
        anchors.fill: parent
        color: "#000000"
        opacity: 0.6 * (frame.panel ? frame.panel.imageOpacity : 1)
    }
    MouseArea { anchors.fill: parent }

    Item {
        id: card
        objectName: "card"
        width: Math.min(frame.width - 24 * frame.unit, 340 * frame.unit)
        height: Math.min(frame.height - 70 * frame.unit, frame.bodyHeight + 72 * frame.unit)
        anchors.centerIn: parent
        anchors.verticalCenterOffset: 10 * frame.unit
        scale: frame.panel ? frame.panel.scale : 1

        Rectangle {
            anchors.fill: parent
            opacity: frame.panel ? frame.panel.imageOpacity : 1
            radius: 20 * frame.unit
            border.color: "#f4d000"
            border.width: 3 * frame.unit
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#25825f" }
                GradientStop { position: 0.5; color: "#14583f" }
                GradientStop { position: 1.0; color: "#0c3a2a" }
            }
        }
        // A faint board pattern in the card's corner: four yards of our own.
        Grid {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 12 * frame.unit
            columns: 2
            spacing: 3 * frame.unit
            opacity: 0.12
            Repeater {
                model: ["#e53935", "#43a047", "#fdd835", "#1e88e5"]
                Rectangle { width: 22 * frame.unit; height: width; radius: 5 * frame.unit; color: modelData }
            }
        }

        Rectangle {
            id: ribbon
            anchors.horizontalCenter: parent.horizontalCenter
            y: -18 * frame.unit
            width: Math.min(parent.width * 0.8, titleText.implicitWidth + 48 * frame.unit)
            height: 40 * frame.unit
            radius: height / 2
            border.color: "#fff3b0"
            border.width: 2 * frame.unit
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#ffd23f" }
                GradientStop { position: 1.0; color: "#d98c00" }
            }
            Text {
                id: titleText
                objectName: "title"
                anchors.fill: parent
                anchors.leftMargin: 16 * frame.unit
                anchors.rightMargin: 16 * frame.unit
                text: frame.title
                textFormat: Text.PlainText
                color: "#3a2500"
                font.pixelSize: 18 * frame.unit
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
        }

        Item {
            objectName: "closeButton"
            width: 34 * frame.unit
            height: width
            x: parent.width - width * 0.7
            y: -width * 0.3
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                border.color: "#ffffff"
                border.width: 2 * frame.unit
                gradient: Gradient {
                    GradientStop { position: 0.0; color: "#ef5350" }
                    GradientStop { position: 1.0; color: "#a31515" }
                }
            }
            Text {
                anchors.centerIn: parent
                text: "\u2715"
                color: "#ffffff"
                font.pixelSize: 16 * frame.unit
                font.bold: true
            }
            MouseArea { anchors.fill: parent; onClicked: frame.closeClicked() }
        }

        Item {
            id: content
            anchors.fill: parent
            anchors.topMargin: ribbon.y + ribbon.height + 14 * frame.unit
            anchors.leftMargin: 14 * frame.unit
            anchors.rightMargin: 14 * frame.unit
            anchors.bottomMargin: 14 * frame.unit
        }
    }
}
