import QtQuick
import Ludo.Feedback

// The look every message dialog shares: a dimmed screen that swallows taps and a card with a title
// ribbon. The card follows the dialog's panel (scale, horizontal offset, background opacity,
// visibility, drawing order); the dialog's own items go in the body.
Item {
    id: frame
    property QtObject dialog
    property real unit: 1
    property bool closable: false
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
    MouseArea {
        anchors.fill: parent
    }

    Item {
        id: card
        objectName: "card"
        width: Math.min(frame.width - 32 * frame.unit, 312 * frame.unit)
        height: content.y + content.height + 24 * frame.unit
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.horizontalCenterOffset: frame.panel ? frame.panel.offsetX : 0
        anchors.verticalCenter: parent.verticalCenter
        scale: frame.panel ? frame.panel.scale : 1

        // The panel's own picture: this is what fades while the dialog closes.
        Item {
            anchors.fill: parent
            opacity: frame.panel ? frame.panel.imageOpacity : 1
            Rectangle {
                anchors.fill: parent
                anchors.topMargin: 5 * frame.unit
                radius: 20 * frame.unit
                color: "#062219"
                opacity: 0.7
            }
            Rectangle {
                width: parent.width
                height: parent.height - 5 * frame.unit
                radius: 20 * frame.unit
                border.color: "#f4d000"
                border.width: 3 * frame.unit
                gradient: Gradient {
                    GradientStop { position: 0.0; color: "#25825f" }
                    GradientStop { position: 0.55; color: "#14583f" }
                    GradientStop { position: 1.0; color: "#0c3a2a" }
                }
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
            id: closeButton
            visible: frame.closable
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
            MouseArea {
                anchors.fill: parent
                onClicked: frame.closeClicked()
            }
        }

        Column {
            id: content
            x: 20 * frame.unit
            y: ribbon.y + ribbon.height + 18 * frame.unit
            width: parent.width - 2 * x
            spacing: 18 * frame.unit
        }
    }
}
