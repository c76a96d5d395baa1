import QtQuick
import Ludo.Tables

// The entry levels of an online dialog, cheapest first, in a list that scrolls; a word while
// there are none.
Item {
    id: list
    property QtObject dialog
    property real unit: 1
    ListView {
        id: view
        objectName: "betList"
        anchors.fill: parent
        clip: true
        spacing: 8 * list.unit
        model: list.dialog ? list.dialog.bets : []
        boundsBehavior: Flickable.StopAtBounds
        delegate: BetRow {
            objectName: "bet_" + index
            width: view.width
            unit: list.unit
            bet: modelData
            onTapped: list.dialog.chooseBet(index)
        }
    }
    Text {
        visible: view.count === 0
        anchors.centerIn: parent
        text: L10n.text("tables.bet.none", L10n.revision)
        color: "#cfe9dd"
        font.pixelSize: 13 * list.unit
    }
}
