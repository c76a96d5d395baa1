import QtQuick
import Ludo.Tables

// One entry level (ItemBet): the players at it now, the entry or "Free", what the winner gets, and
// a padlock on a level that is locked. A row where people play now glows in its active colour.
Rectangle {
    id: row
    property var bet
    property real unit: 1
    signal tapped()
    height: 58 * unit
    radius: 14 * unit
    border.width: 2 * unit
    border.color: bet && bet.active ? "#9be7c4" : "#4fb58a"
    gradient: Gradient {
        GradientStop { position: 0.0; color: row.bet && row.bet.active ? "#2fa878" : "#1d5c44" }
        GradientStop { position: 1.0; color: row.bet && row.bet.active ? "#17694b" : "#103a2b" }
    }
    opacity: bet && bet.locked ? 0.75 : 1

    // The players at this level, in a small pill with a person drawn beside the count.
    Rectangle {
        id: playersPill
        anchors.left: parent.left
        anchors.leftMargin: 10 * row.unit
        anchors.verticalCenter: parent.verticalCenter
        width: playersText.implicitWidth + 32 * row.unit
        height: 24 * row.unit
        radius: height / 2
        color: "#0c3a2a"
        border.color: row.bet && row.bet.active ? "#7ed957" : "#2e7d5b"
        border.width: 1 * row.unit
        Item {
            x: 8 * row.unit; width: 12 * row.unit; height: parent.height
            Rectangle { anchors.horizontalCenter: parent.horizontalCenter; y: 5 * row.unit; width: 6 * row.unit; height: width; radius: width / 2; color: "#9be7c4" }
            Rectangle { anchors.horizontalCenter: parent.horizontalCenter; y: 12 * row.unit; width: 11 * row.unit; height: 7 * row.unit; radius: 3 * row.unit; color: "#9be7c4" }
        }
        Text {
            id: playersText
            objectName: "players"
            anchors.right: parent.right
            anchors.rightMargin: 9 * row.unit
            anchors.verticalCenter: parent.verticalCenter
            text: row.bet ? row.bet.playersText : ""
            textFormat: Text.PlainText
            color: "#ffffff"
            font.pixelSize: 11 * row.unit
        }
    }

    Text {
        objectName: "entry"
        anchors.left: playersPill.right
        anchors.right: winBox.left
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignHCenter
        text: row.bet ? row.bet.entryText : ""
        textFormat: Text.PlainText
        color: row.bet && row.bet.free ? "#7ed957" : "#ffffff"
        font.pixelSize: 16 * row.unit
        font.bold: true
        elide: Text.ElideRight
    }

    // What the winner gets, on a gold coin stack.
    Rectangle {
        id: winBox
        anchors.right: parent.right
        anchors.rightMargin: 10 * row.unit
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(76 * row.unit, winText.implicitWidth + 44 * row.unit)
        height: 38 * row.unit
        radius: 10 * row.unit
        border.color: "#fff3b0"
        border.width: 1.5 * row.unit
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#ffd23f" }
            GradientStop { position: 1.0; color: "#d98c00" }
        }
        // A coin of our own: a rim, a face and a shine.
        Rectangle {
            x: 7 * row.unit
            anchors.verticalCenter: parent.verticalCenter
            width: 22 * row.unit; height: width; radius: width / 2
            color: "#f9a825"; border.color: "#8a5a00"; border.width: 1.5 * row.unit
            Rectangle {
                anchors.centerIn: parent
                width: parent.width * 0.62; height: width; radius: width / 2
                color: "#ffd23f"; border.color: "#c77c00"; border.width: 1 * row.unit
            }
            Rectangle {
                x: parent.width * 0.22; y: parent.height * 0.18
                width: parent.width * 0.2; height: width * 0.6; radius: height / 2
                color: "#fff8d0"; opacity: 0.9
            }
        }
        Column {
            anchors.right: parent.right
            anchors.rightMargin: 8 * row.unit
            anchors.verticalCenter: parent.verticalCenter
            Text {
                anchors.right: parent.right
                text: L10n.text("tables.bet.win", L10n.revision)
                color: "#5a3a00"
                font.pixelSize: 9 * row.unit
                font.bold: true
            }
            Text {
                id: winText
                objectName: "win"
                anchors.right: parent.right
                text: row.bet ? row.bet.winText : ""
                textFormat: Text.PlainText
                color: "#3a2500"
                font.pixelSize: 15 * row.unit
                font.bold: true
            }
        }
    }

    // A padlock drawn over a locked level.
    Item {
        objectName: "lock"
        visible: row.bet !== undefined && row.bet !== null && row.bet.locked
        anchors.horizontalCenter: winBox.left
        anchors.verticalCenter: winBox.top
        z: 1
        width: 18 * row.unit
        height: 22 * row.unit
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 0
            width: 12 * row.unit; height: 14 * row.unit; radius: width / 2
            color: "transparent"; border.color: "#fff3b0"; border.width: 2.5 * row.unit
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width; height: 13 * row.unit; radius: 3 * row.unit
            color: "#f4d000"
            Rectangle { anchors.centerIn: parent; width: 3 * row.unit; height: 6 * row.unit; radius: 1.5 * row.unit; color: "#3a2500" }
        }
    }

    MouseArea { anchors.fill: parent; onClicked: row.tapped() }
}
