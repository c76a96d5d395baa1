import QtQuick
import Ludo.Tables

// Against the computer: two or four seats, the colour of one's own pawns, the seats as they will
// sit, and start.
TableFrame {
    id: view
    objectName: "computerDialogView"
    bodyHeight: body.implicitHeight + 8 * unit
    title: L10n.text("tables.title.computer", L10n.revision)
    onCloseClicked: dialog.back()

    component Caption: Text {
        color: "#f4d000"
        font.pixelSize: 12 * view.unit
        font.bold: true
    }
    component Seat: Rectangle {
        property string name
        property bool bot
        width: 74 * view.unit; height: 62 * view.unit; radius: 12 * view.unit
        color: "#0c3a2a"; border.color: bot ? "#4fb58a" : "#f4d000"; border.width: 2 * view.unit
        // A face for people, a little robot for the computer.
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter; y: 7 * view.unit
            width: 28 * view.unit; height: width; radius: bot ? 6 * view.unit : width / 2
            color: bot ? "#9be7c4" : "#ffd23f"
            Row {
                anchors.centerIn: parent; spacing: 7 * view.unit
                Rectangle { width: 5 * view.unit; height: width; radius: width / 2; color: "#0c3a2a" }
                Rectangle { width: 5 * view.unit; height: width; radius: width / 2; color: "#0c3a2a" }
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter; anchors.bottom: parent.bottom; anchors.bottomMargin: 5 * view.unit
            width: parent.width - 6 * view.unit; horizontalAlignment: Text.AlignHCenter; elide: Text.ElideRight
            text: parent.name; textFormat: Text.PlainText; color: "#ffffff"; font.pixelSize: 9 * view.unit; font.bold: true
        }
    }

    Column {
        id: body
        width: parent.width
        spacing: 8 * view.unit
        Caption { text: L10n.text("tables.players", L10n.revision) }
        Row {
            spacing: 10 * view.unit
            TableToggle { objectName: "toggle2"; unit: view.unit; label: L10n.text("tables.players_2", L10n.revision); selected: view.dialog.players === 2; onTapped: view.dialog.selectPlayers(2) }
            TableToggle { objectName: "toggle4"; unit: view.unit; label: L10n.text("tables.players_4", L10n.revision); selected: view.dialog.players === 4; onTapped: view.dialog.selectPlayers(4) }
        }
        Caption { text: L10n.text("tables.color", L10n.revision) }
        ColorToggles { unit: view.unit; choices: view.dialog.colorChoices; selected: view.dialog.color; onChosen: (c) => view.dialog.selectColor(c) }
        Caption { text: L10n.text("tables.seats", L10n.revision) }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 4 * view.unit
            Seat { name: L10n.text("table.seat.you", L10n.revision); bot: false }
            Repeater {
                model: view.dialog.players === 4 ? 3 : 1
                Seat {
                    bot: true
                    name: view.dialog.players === 4 ? L10n.text("table.seat.computer_n", L10n.revision).arg(index + 1)
                                                    : L10n.text("table.seat.computer", L10n.revision)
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
