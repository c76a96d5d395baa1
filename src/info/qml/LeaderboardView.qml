import QtQuick
import Ludo.Info

InfoFrame {
    id: view
    objectName: "leaderboardView"
    property QtObject images
    onCloseClicked: dialog.HideDialog()
    readonly property QtObject board: dialog

    Row {
        id: tabs
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 10 * view.unit
        InfoButton {
            objectName: "referTab"; unit: view.unit
            label: L10n.text("info.board.refer", L10n.revision)
            selected: view.board && view.board.referTab
            onTapped: view.board.selectReferTab()
        }
        InfoButton {
            objectName: "winTab"; unit: view.unit
            label: L10n.text("info.board.win", L10n.revision)
            selected: view.board && !view.board.referTab
            onTapped: view.board.selectWinTab()
        }
        InfoButton {
            objectName: "rulesButton"; unit: view.unit
            implicitWidth: 60 * view.unit
            label: L10n.localize("Rules", L10n.revision)
            onTapped: view.board.showRules()
        }
    }
    // The board's banner: the server's picture over our own drawn ground.
    Rectangle {
        id: banner
        anchors.top: tabs.bottom
        anchors.topMargin: 10 * view.unit
        width: parent.width
        height: width / 3
        radius: 10 * view.unit
        gradient: Gradient {
            GradientStop { position: 0.0; color: view.board && view.board.referTab ? "#6a1b9a" : "#b71c1c" }
            GradientStop { position: 1.0; color: "#102030" }
        }
        Text {
            anchors.centerIn: parent
            text: view.board && view.board.referTab ? L10n.text("info.board.refer_banner", L10n.revision)
                                                    : L10n.text("info.board.win_banner", L10n.revision)
            textFormat: Text.PlainText
            color: "#ffd23f"
            font.pixelSize: 18 * view.unit
            font.bold: true
        }
        Image {
            id: bannerPicture
            anchors.fill: parent
            visible: status === Image.Ready
            fillMode: Image.PreserveAspectCrop
            property string address: view.board ? view.board.banner : ""
            onAddressChanged: if (view.images && address !== "") view.images.GetImageFromURL(address, bannerPicture)
        }
    }
    Row {
        id: periods
        anchors.top: banner.bottom
        anchors.topMargin: 10 * view.unit
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 8 * view.unit
        InfoButton {
            visible: view.board && view.board.referTab; unit: view.unit
            label: L10n.text("info.board.current_month", L10n.revision)
            selected: view.board && !view.board.lastMonth
            onTapped: view.board.selectCurrentMonth()
        }
        InfoButton {
            visible: view.board && view.board.referTab; unit: view.unit
            label: L10n.text("info.board.last_month", L10n.revision)
            selected: view.board && view.board.lastMonth
            onTapped: view.board.selectLastMonth()
        }
        Repeater {
            model: [["Daily", "info.board.daily"], ["Month", "info.board.monthly"], ["All", "info.board.all_time"]]
            InfoButton {
                required property var modelData
                visible: view.board && !view.board.referTab; unit: view.unit
                implicitWidth: 88 * view.unit
                label: L10n.text(modelData[1], L10n.revision)
                selected: view.board && view.board.winPeriod === modelData[0]
                onTapped: view.board.selectWinPeriod(modelData[0])
            }
        }
    }
    // This month's refer board and the win board.
    ListView {
        objectName: "boardRows"
        visible: view.board && !(view.board.referTab && view.board.lastMonth)
        anchors.top: periods.bottom
        anchors.topMargin: 10 * view.unit
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        spacing: 6 * view.unit
        model: view.board ? view.board.rows : []
        delegate: LeaderboardRow {
            required property var modelData
            width: ListView.view.width
            entry: modelData
            unit: view.unit
            images: view.images
        }
    }
    // Last month's groups, each captioned by its month.
    Flickable {
        objectName: "boardGroups"
        visible: view.board && view.board.referTab && view.board.lastMonth
        anchors.top: periods.bottom
        anchors.topMargin: 10 * view.unit
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        contentHeight: groupsColumn.implicitHeight
        Column {
            id: groupsColumn
            width: parent.width
            spacing: 8 * view.unit
            Repeater {
                model: view.board ? view.board.groups : []
                Column {
                    required property var modelData
                    width: groupsColumn.width
                    spacing: 6 * view.unit
                    Text {
                        text: modelData.caption
                        textFormat: Text.PlainText
                        color: "#fff3b0"
                        font.pixelSize: 15 * view.unit
                        font.bold: true
                    }
                    Repeater {
                        model: modelData.rows
                        LeaderboardRow {
                            required property var modelData
                            width: groupsColumn.width
                            entry: modelData
                            unit: view.unit
                            images: view.images
                        }
                    }
                }
            }
        }
    }
    Text {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: 60 * view.unit
        visible: view.board && (view.board.referTab && view.board.lastMonth ? view.board.groups.length === 0 : view.board.rows.length === 0)
        text: L10n.localize("No Data Found", L10n.revision)
        textFormat: Text.PlainText
        color: "#c8e6c9"
        font.pixelSize: 15 * view.unit
    }
}
