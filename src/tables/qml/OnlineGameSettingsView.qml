import QtQuick
import Ludo.Tables

// The online table dialog: variant, player count and colour toggles, how to play and the rules,
// and the server's entry levels.
TableFrame {
    id: view
    objectName: "onlineGameSettingsView"
    bodyHeight: 520 * unit
    title: dialog && !dialog.classic ? L10n.text("tables.title.one_goti", L10n.revision)
                                     : L10n.text("tables.title.online_classic", L10n.revision)
    onCloseClicked: dialog.back()

    component Caption: Text {
        color: "#f4d000"
        font.pixelSize: 12 * view.unit
        font.bold: true
    }

    Column {
        id: controls
        width: parent.width
        spacing: 6 * view.unit
        Caption { text: L10n.text("tables.variant", L10n.revision) }
        Row {
            spacing: 10 * view.unit
            TableToggle { objectName: "toggleClassic"; unit: view.unit; label: L10n.text("tables.classic", L10n.revision); selected: view.dialog.classic; onTapped: view.dialog.selectClassic() }
            TableToggle { objectName: "toggleOneGoti"; unit: view.unit; label: L10n.text("tables.one_goti", L10n.revision); selected: !view.dialog.classic; onTapped: view.dialog.selectOneGoti() }
        }
        Caption { text: L10n.text("tables.players", L10n.revision) }
        Row {
            spacing: 10 * view.unit
            TableToggle { objectName: "toggle2"; unit: view.unit; label: L10n.text("tables.players_2", L10n.revision); selected: view.dialog.players === 2; onTapped: view.dialog.selectPlayers(2) }
            TableToggle { objectName: "toggle4"; unit: view.unit; label: L10n.text("tables.players_4", L10n.revision); selected: view.dialog.players === 4; onTapped: view.dialog.selectPlayers(4) }
        }
        Caption { text: L10n.text("tables.color", L10n.revision) }
        ColorToggles { unit: view.unit; choices: view.dialog.colorChoices; selected: view.dialog.color; onChosen: (c) => view.dialog.selectColor(c) }
        Row {
            spacing: 10 * view.unit
            TableActionButton { objectName: "howToPlay"; primary: false; visible: view.dialog.hasVideo; unit: view.unit; label: L10n.text("tables.how_to_play", L10n.revision); onTapped: view.dialog.howToPlay() }
            TableActionButton { objectName: "rules"; primary: false; unit: view.unit; label: L10n.text("tables.rules", L10n.revision); onTapped: view.dialog.rules() }
        }
        Caption { text: L10n.text("tables.choose_entry", L10n.revision) }
    }
    BetListView {
        anchors.top: controls.bottom
        anchors.topMargin: 8 * view.unit
        anchors.bottom: parent.bottom
        width: parent.width
        unit: view.unit
        dialog: view.dialog
    }
}
