import QtQuick
import Ludo.Tables

// Pass-and-play: the count (one toggle always on), a name row per seat in its colour, and start.
TableFrame {
    id: view
    objectName: "offlineDialogView"
    bodyHeight: body.implicitHeight + 8 * unit
    title: L10n.text("tables.title.offline", L10n.revision)
    onCloseClicked: dialog.back()

    readonly property var rowColors: ["#e53935", "#43a047", "#fdd835", "#1e88e5"]

    Column {
        id: body
        width: parent.width
        spacing: 8 * view.unit
        Text { text: L10n.text("tables.players", L10n.revision); color: "#f4d000"; font.pixelSize: 12 * view.unit; font.bold: true }
        Row {
            spacing: 8 * view.unit
            Repeater {
                model: [{ count: 2, key: "tables.players_2" }, { count: 3, key: "tables.players_3" }, { count: 4, key: "tables.players_4" }]
                TableToggle {
                    objectName: "toggle" + modelData.count
                    implicitWidth: 92 * view.unit
                    unit: view.unit
                    label: L10n.text(modelData.key, L10n.revision)
                    selected: view.dialog.players === modelData.count
                    onTapped: view.dialog.selectPlayers(modelData.count)
                }
            }
        }
        Text { text: L10n.text("tables.names", L10n.revision); color: "#f4d000"; font.pixelSize: 12 * view.unit; font.bold: true }
        Repeater {
            model: 4
            Rectangle {
                visible: view.dialog.rowsShown[index]
                width: parent.width
                height: 40 * view.unit
                radius: 10 * view.unit
                color: "#0c3a2a"
                border.color: view.rowColors[index]
                border.width: 2 * view.unit
                // The seat's colour as a pawn disc.
                Rectangle {
                    x: 8 * view.unit
                    anchors.verticalCenter: parent.verticalCenter
                    width: 24 * view.unit; height: width; radius: width / 2
                    color: view.rowColors[index]; border.color: "#ffffff"; border.width: 2 * view.unit
                    Rectangle { anchors.centerIn: parent; width: 8 * view.unit; height: width; radius: width / 2; color: "#ffffff"; opacity: 0.85 }
                }
                TextInput {
                    id: input
                    objectName: "name" + index
                    anchors.fill: parent
                    anchors.leftMargin: 42 * view.unit
                    anchors.rightMargin: 10 * view.unit
                    verticalAlignment: TextInput.AlignVCenter
                    color: "#ffffff"
                    font.pixelSize: 15 * view.unit
                    maximumLength: 15
                    clip: true
                    text: view.dialog.names[index]
                    onTextEdited: view.dialog.setName(index, text)
                }
                Text {
                    visible: input.text.length === 0
                    anchors.fill: input
                    verticalAlignment: Text.AlignVCenter
                    // The name the seat gets when the field stays empty (stored as it reads).
                    text: L10n.text("table.seat.player_n", L10n.revision).arg([1, 2, 3, 4][index])
                    color: "#7fb8a2"
                    font.pixelSize: 15 * view.unit
                    font.italic: true
                }
            }
        }
        Item { width: 1; height: 4 * view.unit }
        TableActionButton {
            objectName: "start"
            anchors.horizontalCenter: parent.horizontalCenter
            unit: view.unit
            label: L10n.text("tables.start", L10n.revision)
            onTapped: view.dialog.start()
        }
    }
}
