import QtQuick

// One ranked player: the background by rank and whose row it is, a medal for the first three,
// picture, name, masked mobile number and points.
Item {
    id: row
    property var entry
    property QtObject images
    property real unit: 1
    height: 54 * unit
    readonly property var grounds: ({
        golden1: ["#ffe082", "#c79100"],
        golden2: ["#eceff1", "#90a4ae"],
        golden3: ["#ffccbc", "#a1552c"],
        green: ["#9ccc65", "#2e7d32"],
        row: ["#1d5c44", "#103a2b"]
    })
    readonly property var ground: grounds[entry.background] || grounds.row
    readonly property bool light: entry.background !== "row"

    Rectangle {
        objectName: "rowBackground_" + row.entry.background
        anchors.fill: parent
        radius: 12 * row.unit
        border.color: row.entry.background === "green" ? "#ccff90" : "#4fb58a"
        border.width: 2 * row.unit
        gradient: Gradient {
            GradientStop { position: 0.0; color: row.ground[0] }
            GradientStop { position: 1.0; color: row.ground[1] }
        }
    }
    // Rank: a medal for the first three, else the number.
    Item {
        id: rankBox
        x: 8 * row.unit
        width: 34 * row.unit
        height: parent.height
        Rectangle {
            visible: row.entry.badge
            anchors.centerIn: parent
            width: 30 * row.unit; height: width; radius: width / 2
            color: row.entry.rank === "1" ? "#ffc107" : row.entry.rank === "2" ? "#b0bec5" : "#d7884a"
            border.color: "#ffffff"; border.width: 2 * row.unit
        }
        Text {
            anchors.centerIn: parent
            text: row.entry.rank
            textFormat: Text.PlainText
            color: row.light ? "#3a2500" : "#ffffff"
            font.pixelSize: 15 * row.unit
            font.bold: true
        }
    }
    LeaderboardAvatar {
        id: picture
        x: rankBox.x + rankBox.width + 6 * row.unit
        anchors.verticalCenter: parent.verticalCenter
        width: 38 * row.unit; height: width
        unit: row.unit
        builtIn: row.entry.avatar
        picture: row.entry.picture
        images: row.images
    }
    Column {
        anchors.left: picture.right
        anchors.leftMargin: 10 * row.unit
        anchors.right: points.left
        anchors.rightMargin: 6 * row.unit
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2 * row.unit
        Text {
            width: parent.width
            text: row.entry.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: row.light ? "#1b1b1b" : "#ffffff"
            font.pixelSize: 14 * row.unit
            font.bold: true
        }
        Text {
            width: parent.width
            text: row.entry.mobile
            textFormat: Text.PlainText
            color: row.light ? "#3e3e3e" : "#c8e6c9"
            font.pixelSize: 12 * row.unit
        }
    }
    Text {
        id: points
        anchors.right: parent.right
        anchors.rightMargin: 12 * row.unit
        anchors.verticalCenter: parent.verticalCenter
        text: row.entry.points
        textFormat: Text.PlainText
        color: row.light ? "#3a2500" : "#ffd23f"
        font.pixelSize: 16 * row.unit
        font.bold: true
    }
}
