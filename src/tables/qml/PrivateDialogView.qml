import QtQuick
import Ludo.Tables

// The private table dialog: create a table for friends (variant, players, the server's paid
// entries) or join one with its code on the keypad.
TableFrame {
    id: view
    objectName: "privateDialogView"
    bodyHeight: 500 * unit
    title: L10n.text("tables.title.private", L10n.revision)
    onCloseClicked: dialog.back()

    component Caption: Text {
        color: "#f4d000"
        font.pixelSize: 12 * view.unit
        font.bold: true
    }

    Row {
        id: tabs
        spacing: 10 * view.unit
        anchors.horizontalCenter: parent.horizontalCenter
        TableToggle { objectName: "toggleCreate"; implicitWidth: 130 * view.unit; unit: view.unit; label: L10n.text("tables.private.create", L10n.revision); selected: view.dialog.creating; onTapped: view.dialog.selectCreate() }
        TableToggle { objectName: "toggleJoin"; implicitWidth: 130 * view.unit; unit: view.unit; label: L10n.text("tables.private.join", L10n.revision); selected: !view.dialog.creating; onTapped: view.dialog.selectJoin() }
    }

    Item {
        visible: view.dialog.creating
        anchors.top: tabs.bottom
        anchors.topMargin: 10 * view.unit
        anchors.bottom: parent.bottom
        width: parent.width
        Column {
            id: createControls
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
                spacing: 8 * view.unit
                TableToggle { objectName: "toggle2"; implicitWidth: 92 * view.unit; unit: view.unit; label: L10n.text("tables.players_2", L10n.revision); selected: view.dialog.players === 2; onTapped: view.dialog.selectPlayers(2) }
                TableToggle { objectName: "toggle3"; implicitWidth: 92 * view.unit; unit: view.unit; label: L10n.text("tables.players_3", L10n.revision); selected: view.dialog.players === 3; onTapped: view.dialog.selectPlayers(3) }
                TableToggle { objectName: "toggle4"; implicitWidth: 92 * view.unit; unit: view.unit; label: L10n.text("tables.players_4", L10n.revision); selected: view.dialog.players === 4; onTapped: view.dialog.selectPlayers(4) }
            }
            Caption { text: L10n.text("tables.private.amount", L10n.revision) }
        }
        ListView {
            id: amounts
            objectName: "amountList"
            anchors.top: createControls.bottom
            anchors.topMargin: 6 * view.unit
            anchors.bottom: createButton.top
            anchors.bottomMargin: 10 * view.unit
            width: parent.width
            clip: true
            spacing: 6 * view.unit
            boundsBehavior: Flickable.StopAtBounds
            model: view.dialog.bets
            delegate: AmountRow {
                objectName: "amount_" + index
                width: amounts.width
                unit: view.unit
                bet: modelData
                onTapped: view.dialog.chooseAmount(index)
            }
        }
        Text {
            visible: amounts.count === 0
            anchors.centerIn: amounts
            text: L10n.text("tables.bet.none", L10n.revision)
            color: "#cfe9dd"
            font.pixelSize: 13 * view.unit
        }
        TableActionButton {
            id: createButton
            objectName: "create"
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            unit: view.unit
            label: L10n.text("tables.private.create_button", L10n.revision)
            onTapped: view.dialog.create()
        }
    }

    Item {
        visible: !view.dialog.creating
        anchors.top: tabs.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        Column {
            anchors.centerIn: parent
            width: parent.width
            spacing: 10 * view.unit
            Caption { text: L10n.text("tables.private.code", L10n.revision) }
            Keypad { width: parent.width; unit: view.unit; keypad: view.dialog.keypad }
            TableActionButton {
                objectName: "join"
                anchors.horizontalCenter: parent.horizontalCenter
                unit: view.unit
                label: L10n.text("tables.private.join_button", L10n.revision)
                onTapped: view.dialog.keypad.join()
            }
        }
    }
}
