import QtQuick
import Ludo.Game

// The chat panel, bound to a ChatPanelController: the lines so far (as text, never markup), the
// one-tap lines, the input and send. The player's own line appears when the server relays it.
Item {
    id: view
    property var chat: null
    property real u: 1

    objectName: "chatPanel"
    visible: chat !== null && chat.open

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.35)
        MouseArea { anchors.fill: parent; onClicked: view.chat.close() }
    }

    OnlinePanelCard {
        id: card
        u: view.u
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 8 * view.u
        width: 344 * view.u
        height: 330 * view.u
        MouseArea { anchors.fill: parent } // taps on the card stay on it

        Text {
            x: 16 * view.u
            y: 12 * view.u
            text: L10n.text("table.chat", L10n.revision)
            color: TextPalette.onlinePanel.ink
            font.pixelSize: 17 * view.u
            font.bold: true
        }
        Item {
            objectName: "chatClose"
            anchors.right: parent.right
            anchors.rightMargin: 10 * view.u
            y: 8 * view.u
            width: 30 * view.u
            height: width
            Rectangle { anchors.fill: parent; radius: width / 2; color: Qt.rgba(1, 1, 1, 0.15) }
            Rectangle { anchors.centerIn: parent; width: parent.width * 0.55; height: 2.5 * view.u; rotation: 45; color: "#ffffff" }
            Rectangle { anchors.centerIn: parent; width: parent.width * 0.55; height: 2.5 * view.u; rotation: -45; color: "#ffffff" }
            MouseArea { anchors.fill: parent; onClicked: view.chat.close() }
        }

        // The lines so far, newest at the bottom.
        Item {
            id: history
            x: 12 * view.u
            y: 46 * view.u
            width: parent.width - 24 * view.u
            height: 138 * view.u
            clip: true
            Column {
                anchors.bottom: parent.bottom
                width: parent.width
                spacing: 4 * view.u
                Repeater {
                    model: view.chat ? view.chat.lines.slice(-6) : []
                    delegate: Rectangle {
                        required property var modelData
                        objectName: "chatLine"
                        width: Math.min(history.width, lineText.implicitWidth + 16 * view.u)
                        height: lineText.height + 8 * view.u
                        x: modelData.mine ? history.width - width : 0
                        radius: 9 * view.u
                        color: modelData.mine ? TextPalette.ownChatLine.top : TextPalette.chatBubble.top
                        Text {
                            id: lineText
                            objectName: "chatLineText"
                            x: 8 * view.u
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, history.width - 16 * view.u)
                            text: (modelData.mine ? "" : modelData.name + ": ") + modelData.text
                            textFormat: Text.PlainText
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            color: modelData.mine ? TextPalette.ownChatLine.ink : TextPalette.chatBubble.ink
                            font.pixelSize: 12 * view.u
                        }
                    }
                }
            }
        }

        // One-tap lines.
        Flow {
            x: 12 * view.u
            y: 192 * view.u
            width: parent.width - 24 * view.u
            spacing: 6 * view.u
            Repeater {
                model: view.chat ? view.chat.quickMessages : []
                delegate: Rectangle {
                    required property string modelData
                    width: quick.implicitWidth + 18 * view.u
                    height: 28 * view.u
                    radius: height / 2
                    color: TextPalette.blueButton.top
                    Text {
                        id: quick
                        anchors.centerIn: parent
                        text: L10n.localize(modelData, L10n.revision)
                        color: TextPalette.blueButton.ink
                        font.pixelSize: 12 * view.u
                        font.bold: true
                    }
                    MouseArea { anchors.fill: parent; onClicked: view.chat.send(modelData) }
                }
            }
        }

        // The input and send.
        Rectangle {
            id: field
            x: 12 * view.u
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 14 * view.u
            width: parent.width - 104 * view.u
            height: 40 * view.u
            radius: 10 * view.u
            color: TextPalette.chatBubble.top
            TextInput {
                id: input
                objectName: "chatInput"
                anchors.fill: parent
                anchors.leftMargin: 10 * view.u
                anchors.rightMargin: 10 * view.u
                verticalAlignment: TextInput.AlignVCenter
                clip: true
                maximumLength: 200
                color: TextPalette.chatBubble.ink
                font.pixelSize: 14 * view.u
                onAccepted: send.clicked()
            }
            Text {
                anchors.left: input.left
                anchors.verticalCenter: parent.verticalCenter
                visible: input.text.length === 0
                text: L10n.text("table.chat.type", L10n.revision)
                color: TextPalette.chatHint.ink
                font.pixelSize: 14 * view.u
            }
        }
        GameButton {
            id: send
            objectName: "chatSend"
            anchors.right: parent.right
            anchors.rightMargin: 12 * view.u
            anchors.verticalCenter: field.verticalCenter
            width: 80 * view.u
            height: 40 * view.u
            u: view.u
            text: L10n.text("table.chat.send", L10n.revision)
            swatch: TextPalette.greenButton
            onClicked: {
                view.chat.send(input.text);
                if (!view.chat.open)
                    input.text = "";
            }
        }
    }
}
