import QtQuick
import Ludo.Game

// The end of a tournament game, bound to a TournyWinDialogController: the player's score beside
// the tournament's best, the entries left, "Play Again" while entries are left, and the way back
// to the lobby.
Item {
    id: view
    property var dialog: null
    property real u: 1

    objectName: "tournamentEnd"
    visible: dialog !== null && dialog.visible

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.55)
        MouseArea { anchors.fill: parent }
    }

    OnlinePanelCard {
        id: card
        u: view.u
        anchors.centerIn: parent
        width: 300 * view.u
        height: 330 * view.u

        // The trophy: a cup of our own shapes.
        Item {
            id: cup
            anchors.horizontalCenter: parent.horizontalCenter
            y: 18 * view.u
            width: 64 * view.u
            height: 58 * view.u
            Rectangle {
                x: parent.width * 0.18; y: 0
                width: parent.width * 0.64; height: parent.height * 0.6
                radius: width * 0.3
                gradient: Gradient {
                    GradientStop { position: 0.0; color: TextPalette.prize.top }
                    GradientStop { position: 1.0; color: TextPalette.prize.bottom }
                }
            }
            Rectangle { x: parent.width * 0.44; y: parent.height * 0.58; width: parent.width * 0.12; height: parent.height * 0.22; color: TextPalette.prize.bottom }
            Rectangle { x: parent.width * 0.26; y: parent.height * 0.8; width: parent.width * 0.48; height: parent.height * 0.2; radius: 3 * view.u; color: TextPalette.prize.bottom }
            StarMark {
                x: parent.width * 0.36; y: parent.height * 0.12
                width: parent.width * 0.28; height: width
                fillColor: "#fff6c8"
                strokeColor: "transparent"
                strokeWidth: 0
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 84 * view.u
            text: view.dialog && view.dialog.isTopScore ? L10n.text("table.tournament.top_score_title", L10n.revision) : L10n.text("table.tournament.game_over", L10n.revision)
            color: TextPalette.onlinePanel.ink
            font.pixelSize: 20 * view.u
            font.bold: true
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 120 * view.u
            spacing: 14 * view.u
            Repeater {
                model: [
                    { name: "yourScore", caption: L10n.text("table.tournament.your_score", L10n.revision), value: view.dialog ? view.dialog.yourScore : 0 },
                    { name: "topScore", caption: L10n.text("table.tournament.top_score", L10n.revision), value: view.dialog ? view.dialog.topScore : 0 }
                ]
                delegate: Rectangle {
                    required property var modelData
                    width: 120 * view.u
                    height: 74 * view.u
                    radius: 14 * view.u
                    color: Qt.rgba(0, 0, 0, 0.22)
                    border.color: Qt.rgba(1, 1, 1, 0.35)
                    border.width: 1 * view.u
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 8 * view.u
                        text: parent.modelData.caption
                        color: TextPalette.onlinePanelNote.ink
                        font.pixelSize: 12 * view.u
                    }
                    Text {
                        objectName: parent.modelData.name
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 28 * view.u
                        text: parent.modelData.value
                        color: TextPalette.onlinePanel.ink
                        font.pixelSize: 30 * view.u
                        font.bold: true
                    }
                }
            }
        }
        Text {
            objectName: "entryLeft"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 210 * view.u
            text: view.dialog ? view.dialog.entryLeftText : ""
            color: TextPalette.onlinePanel.ink
            font.pixelSize: 14 * view.u
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 18 * view.u
            spacing: 14 * view.u
            GameButton {
                objectName: "backToLobby"
                width: (view.dialog && view.dialog.canPlayAgain ? 124 : 200) * view.u
                u: view.u
                text: L10n.text("table.lobby", L10n.revision)
                swatch: TextPalette.blueButton
                onClicked: view.dialog.tapBackToLobby()
            }
            GameButton {
                objectName: "playAgain"
                visible: view.dialog !== null && view.dialog.canPlayAgain
                width: 124 * view.u
                u: view.u
                text: L10n.text("table.play_again", L10n.revision)
                swatch: TextPalette.greenButton
                onClicked: view.dialog.tapPlayAgain()
            }
        }
    }
}
