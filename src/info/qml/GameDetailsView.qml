import QtQuick
import Ludo.Info

InfoFrame {
    id: view
    objectName: "gameDetailsView"
    onCloseClicked: dialog.HideDialog()

    component Cell: Text {
        property real share: 0.25
        width: parent.width * share
        textFormat: Text.PlainText
        color: "#ffffff"
        font.pixelSize: 12 * view.unit
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
    }

    Rectangle {
        id: header
        width: parent.width
        height: 32 * view.unit
        radius: 8 * view.unit
        color: "#0a3324"
        Row {
            anchors.fill: parent
            anchors.topMargin: 8 * view.unit
            Cell { share: 0.46; text: L10n.text("info.details.date", L10n.revision); color: "#fff3b0"; font.bold: true }
            Cell { share: 0.18; text: L10n.text("info.details.entry", L10n.revision); color: "#fff3b0"; font.bold: true }
            Cell { share: 0.14; text: L10n.text("info.details.rank", L10n.revision); color: "#fff3b0"; font.bold: true }
            Cell { share: 0.22; text: L10n.text("info.details.won", L10n.revision); color: "#fff3b0"; font.bold: true }
        }
    }
    ListView {
        objectName: "detailRows"
        anchors.top: header.bottom
        anchors.topMargin: 6 * view.unit
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        spacing: 4 * view.unit
        model: view.dialog ? view.dialog.rows : []
        delegate: Rectangle {
            required property var modelData
            width: ListView.view.width
            height: 34 * view.unit
            radius: 8 * view.unit
            color: "#1d5c44"
            Row {
                anchors.fill: parent
                anchors.topMargin: 9 * view.unit
                Cell { share: 0.46; text: modelData.date }
                Cell { share: 0.18; text: modelData.bet }
                Cell { share: 0.14; text: modelData.rank }
                Cell { share: 0.22; text: modelData.amount }
            }
        }
    }
    Text {
        anchors.centerIn: parent
        visible: view.dialog !== null && view.dialog.empty
        text: L10n.localize("No Data Found", L10n.revision)
        textFormat: Text.PlainText
        color: "#c8e6c9"
        font.pixelSize: 15 * view.unit
    }
}
