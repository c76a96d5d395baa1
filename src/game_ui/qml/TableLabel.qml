import QtQuick
import Ludo.Game

// The table's label in the top bar: the variant label of online tables and the prize; local tables
// show the four colours of the game.
Row {
    id: label
    property var game: null
    property real u: 1

    spacing: 8 * u

    Rectangle {
        visible: label.game !== null && label.game.variantLabelVisible
        height: label.height
        width: variantText.implicitWidth + 24 * label.u
        radius: height / 2
        color: TextPalette.labelPill
        border.color: Qt.rgba(1, 1, 1, 0.25)
        border.width: 1
        Text {
            id: variantText
            anchors.centerIn: parent
            text: label.game ? L10n.localize(label.game.variantLabel, L10n.revision) : ""
            textFormat: Text.PlainText
            color: TextPalette.labelText
            font.pixelSize: 13 * label.u
            font.bold: true
        }
    }
    Rectangle {
        visible: label.game !== null && label.game.isOnlineGame
        height: label.height
        width: prizeRow.implicitWidth + 24 * label.u
        radius: height / 2
        gradient: Gradient {
            GradientStop { position: 0.0; color: TextPalette.prize.top }
            GradientStop { position: 1.0; color: TextPalette.prize.bottom }
        }
        border.color: "#fff1b8"
        border.width: 1
        Row {
            id: prizeRow
            anchors.centerIn: parent
            spacing: 6 * label.u
            Text {
                text: L10n.text("table.prize", L10n.revision)
                color: TextPalette.prize.ink
                font.pixelSize: 12 * label.u
                font.bold: true
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: label.game ? label.game.prizeText : ""
                textFormat: Text.PlainText
                color: TextPalette.prize.ink
                font.pixelSize: 15 * label.u
                font.bold: true
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
    // Local tables: the colour chips of the game in a slim pill.
    Rectangle {
        visible: label.game === null || !label.game.isOnlineGame
        height: label.height
        width: chips.implicitWidth + 24 * label.u
        radius: height / 2
        color: TextPalette.labelPill
        border.color: Qt.rgba(1, 1, 1, 0.2)
        border.width: 1
        Row {
            id: chips
            anchors.centerIn: parent
            spacing: 8 * label.u
            Repeater {
                model: ["#BC1419", "#039543", "#F4D000", "#0F95E4"]
                delegate: PawnFigure {
                    required property var modelData
                    width: 16 * label.u
                    height: width * 1.3
                    tint: modelData
                }
            }
            Text {
                text: L10n.text("table.logo", L10n.revision)
                color: TextPalette.labelText
                font.pixelSize: 16 * label.u
                font.bold: true
                font.letterSpacing: 3 * label.u
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
