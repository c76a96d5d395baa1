import QtQuick
import Ludo.Game

// The emoji list for a seat, bound to a ChatPanelController: ten of our drawn emoji; a tap throws
// one at the seat.
Item {
    id: view
    property var chat: null
    property real u: 1

    objectName: "emojiPicker"
    visible: chat !== null && chat.emojiTarget >= 0

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.35)
        MouseArea { anchors.fill: parent; onClicked: view.chat.closeEmojiList() }
    }
    OnlinePanelCard {
        u: view.u
        anchors.centerIn: parent
        width: 300 * view.u
        height: 170 * view.u
        MouseArea { anchors.fill: parent }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 12 * view.u
            text: qsTr("Send an emoji")
            color: TextPalette.onlinePanel.ink
            font.pixelSize: 15 * view.u
            font.bold: true
        }
        Grid {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 44 * view.u
            columns: 5
            spacing: 8 * view.u
            Repeater {
                model: view.chat ? view.chat.emojiNames : []
                delegate: Rectangle {
                    required property int index
                    width: 48 * view.u
                    height: width
                    radius: 12 * view.u
                    color: Qt.rgba(1, 1, 1, 0.12)
                    EmojiFace {
                        anchors.fill: parent
                        anchors.margins: 4 * view.u
                        type: index
                    }
                    MouseArea { anchors.fill: parent; onClicked: view.chat.sendEmoji(index) }
                }
            }
        }
    }
}
