import QtQuick
import Ludo.Info

// The look every information screen shares: a dimmed screen that swallows taps and a tall card
// with a title ribbon and a close button. The card follows the dialog's panel (horizontal offset,
// scale, background opacity, visibility, drawing order); the screen's own items go in the body.
Item {
    id: frame
    property QtObject dialog
    property real unit: 1
    property real cardHeight: height - 110 * unit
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
        height: frame.cardHeight
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.horizontalCenterOffset: frame.panel ? frame.panel.offsetX : 0
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: 12 * frame.unit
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
                text: frame.dialog ? L10n.localize(frame.dialog.title, L10n.revision) : ""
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
