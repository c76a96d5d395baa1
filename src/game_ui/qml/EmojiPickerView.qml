import QtQuick
import Ludo.Game

// The player dialog of a seat, bound to a ChatPanelController: the player's name, coins and
// figures, and ten of our drawn emoji; a tap throws one at the seat.
Item {
    id: view
    property var chat: null
    property real u: 1

    objectName: "emojiPicker"
    visible: chat !== null && chat.emojiTarget >= 0
    readonly property var info: chat ? chat.emojiTargetInfo : ({})

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.35)
        MouseArea { anchors.fill: parent; onClicked: view.chat.closeEmojiList() }
    }
    OnlinePanelCard {
        u: view.u
        anchors.centerIn: parent
        width: 300 * view.u
        height: 226 * view.u
        MouseArea { anchors.fill: parent }
        Text {
            objectName: "playerName"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 12 * view.u
            width: parent.width - 24 * view.u
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: view.info.name || ""
            textFormat: Text.PlainText
            color: TextPalette.onlinePanel.ink
            font.pixelSize: 15 * view.u
            font.bold: true
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 36 * view.u
            spacing: 6 * view.u
            CoinMark { width: 16 * view.u; height: width; anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: view.info.coins || "0"
                textFormat: Text.PlainText
                color: TextPalette.onlinePanel.ink
                font.pixelSize: 14 * view.u
                font.bold: true
            }
        }
        // The player's figures, as the server keeps them.
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 60 * view.u
            spacing: 4 * view.u
            Repeater {
                model: [
                    { label: L10n.text("table.stats.earnings", L10n.revision), value: view.info.earnings },
                    { label: L10n.text("table.stats.win_rate", L10n.revision), value: view.info.winRate },
                    { label: L10n.text("table.stats.two_player", L10n.revision), value: view.info.twoPlayerWins },
                    { label: L10n.text("table.stats.four_player", L10n.revision), value: view.info.fourPlayerWins },
                    { label: L10n.text("table.stats.private", L10n.revision), value: view.info.privateWins }
                ]
                delegate: Column {
                    required property var modelData
                    width: 52 * view.u
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: modelData.value ? modelData.value : "-"
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: TextPalette.onlinePanel.ink
                        font.pixelSize: 13 * view.u
                        font.bold: true
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: modelData.label
                        color: TextPalette.onlinePanelNote.ink
                        font.pixelSize: 9 * view.u
                    }
                }
            }
        }
        Grid {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 104 * view.u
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
