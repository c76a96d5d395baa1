import QtQuick
import Ludo.Tables

// One paid entry of a private table: the entry and what the winner gets; the chosen one is gold.
Rectangle {
    id: row
    property var bet
    property real unit: 1
    readonly property bool chosen: bet !== undefined && bet !== null && bet.selected
    signal tapped()
    height: 44 * unit
    radius: 12 * unit
    border.width: 2 * unit
    border.color: chosen ? "#fff3b0" : "#4fb58a"
    gradient: Gradient {
        GradientStop { position: 0.0; color: row.chosen ? "#ffd23f" : "#1d5c44" }
        GradientStop { position: 1.0; color: row.chosen ? "#d98c00" : "#103a2b" }
    }
    // The toggle's mark.
    Rectangle {
        x: 12 * row.unit
        anchors.verticalCenter: parent.verticalCenter
        width: 20 * row.unit; height: width; radius: width / 2
        color: "transparent"
        border.color: row.chosen ? "#3a2500" : "#9be7c4"
        border.width: 2 * row.unit
        Rectangle { visible: row.chosen; anchors.centerIn: parent; width: parent.width * 0.5; height: width; radius: width / 2; color: "#3a2500" }
    }
    Text {
        objectName: "entry"
        x: 42 * row.unit
        anchors.verticalCenter: parent.verticalCenter
        text: row.bet ? row.bet.entryText : ""
        textFormat: Text.PlainText
        color: row.chosen ? "#3a2500" : "#ffffff"
        font.pixelSize: 15 * row.unit
        font.bold: true
    }
    Text {
        anchors.right: parent.right
        anchors.rightMargin: 14 * row.unit
        anchors.verticalCenter: parent.verticalCenter
        text: L10n.text("tables.bet.win", L10n.revision) + "  " + (row.bet ? row.bet.winText : "")
        textFormat: Text.PlainText
        color: row.chosen ? "#3a2500" : "#ffd23f"
        font.pixelSize: 14 * row.unit
        font.bold: true
    }
    MouseArea { anchors.fill: parent; onClicked: row.tapped() }
}
