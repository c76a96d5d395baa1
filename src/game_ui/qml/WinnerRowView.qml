import QtQuick
import Ludo.Game

// One line of the standings, bound to a WinnerItem.
Rectangle {
    id: row
    property var item: null
    property real u: 1

    readonly property bool mine: item !== null && item.mine

    readonly property int rank: item ? item.rank : 0
    readonly property var swatch: TextPalette.medal(rank)
    readonly property color medal: swatch.bottom

    height: 56 * u
    radius: 14 * u
    color: mine ? Qt.rgba(1, 0.85, 0.35, 0.22) : Qt.rgba(1, 1, 1, 0.08)
    border.color: mine ? "#ffd659" : Qt.rgba(1, 1, 1, 0.15)
    border.width: (mine ? 2 : 1) * u

    Rectangle {
        id: medal
        x: 10 * row.u
        anchors.verticalCenter: parent.verticalCenter
        width: 32 * row.u
        height: width
        radius: width / 2
        gradient: Gradient {
            GradientStop { position: 0.0; color: row.swatch.top }
            GradientStop { position: 1.0; color: row.swatch.bottom }
        }
        border.color: "#ffffff"
        border.width: 2 * row.u
        Text {
            anchors.centerIn: parent
            text: row.item ? row.item.rankText : ""
            textFormat: Text.PlainText
            color: row.swatch.ink
            font.pixelSize: 16 * row.u
            font.bold: true
        }
    }
    Avatar {
        id: picture
        anchors.left: medal.right
        anchors.leftMargin: 10 * row.u
        anchors.verticalCenter: parent.verticalCenter
        width: 40 * row.u
        height: width
        avatar: row.item ? row.item.avatar : null
        ringColor: row.medal
    }
    Text {
        anchors.left: picture.right
        anchors.leftMargin: 10 * row.u
        anchors.right: amount.left
        anchors.rightMargin: 8 * row.u
        anchors.verticalCenter: parent.verticalCenter
        text: row.item ? row.item.nameText : ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        color: "#ffffff"
        font.pixelSize: 16 * row.u
        font.bold: true
    }
    Column {
        id: amount
        anchors.right: parent.right
        anchors.rightMargin: 12 * row.u
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2 * row.u
        Text {
            anchors.right: parent.right
            visible: text.length > 0
            text: row.item ? row.item.amountText : ""
            textFormat: Text.PlainText
            color: row.item && row.item.amountNegative ? "#ff5252" : "#7CFC8A"
            font.pixelSize: 16 * row.u
            font.bold: true
        }
        Text {
            anchors.right: parent.right
            text: row.item ? row.item.scoreText : ""
            textFormat: Text.PlainText
            color: Qt.rgba(1, 1, 1, 0.75)
            font.pixelSize: 13 * row.u
        }
    }
}
