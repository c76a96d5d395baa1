import QtQuick
import Ludo.Game

// A tournament table's score feed above the board, bound to a TournamentPanelController: the
// prize pool, the rolls left, the player's score and the tournament's best with its holder.
Item {
    id: view
    property var panel: null
    property real u: 1

    objectName: "tournamentPanel"
    visible: panel !== null && panel.visible
    width: 330 * u
    height: 74 * u

    OnlinePanelCard {
        u: view.u
        anchors.fill: parent
        Row {
            anchors.top: parent.top
            anchors.topMargin: 6 * view.u
            anchors.horizontalCenter: parent.horizontalCenter
            Repeater {
                model: [
                    { name: "tournamentPrize", caption: L10n.text("table.tournament.prize_pool", L10n.revision), value: view.panel ? view.panel.prizeText : "" },
                    { name: "tournamentMoves", caption: L10n.text("table.tournament.moves_left", L10n.revision), value: view.panel ? String(view.panel.moveLeft) : "" },
                    { name: "tournamentScore", caption: L10n.text("table.tournament.your_score", L10n.revision), value: view.panel ? String(view.panel.yourScore) : "" },
                    { name: "tournamentHighScore", caption: L10n.text("table.tournament.high_score", L10n.revision), value: view.panel ? String(view.panel.highScore) : "" }
                ]
                delegate: Item {
                    required property var modelData
                    width: 80 * view.u
                    height: 44 * view.u
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: parent.modelData.caption
                        color: TextPalette.onlinePanelNote.ink
                        font.pixelSize: 11 * view.u
                    }
                    Text {
                        objectName: parent.modelData.name
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 15 * view.u
                        text: parent.modelData.value
                        color: TextPalette.onlinePanel.ink
                        font.pixelSize: 18 * view.u
                        font.bold: true
                    }
                }
            }
        }
        Text {
            objectName: "tournamentHolder"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 5 * view.u
            width: parent.width - 20 * view.u
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: view.panel ? view.panel.highScoreHolderText : ""
            textFormat: Text.PlainText
            color: TextPalette.onlinePanelNote.ink
            font.pixelSize: 11 * view.u
        }
    }
}
