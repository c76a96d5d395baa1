import QtQuick
import QtQuick.Layouts
import Ludo.Feedback

// Developer panel: a corner button that opens a list of the shared dialogs and screens.
Item {
    id: root
    required property QtObject menu
    // The DEV button on every screen (./run --dev); the start-up screen opens the menu too.
    property bool cornerButton: true
    // The second page: one entry per information screen; the third: the table dialogs.
    property bool infoPage: false
    property bool tablesPage: false
    readonly property bool firstPage: !infoPage && !tablesPage
    // A menu opens on its first page.
    Connections {
        target: root.menu
        function onOpenChanged() { if (!root.menu.open) { root.infoPage = false; root.tablesPage = false } }
    }
    // Sizes are in units of a 360 x 640 screen, drawn at the window's own size.
    readonly property real u: Math.max(0.5, Math.min(width / 360, height / 640))

    component MenuButton: Rectangle {
        id: button
        property string label
        signal tapped()
        Layout.fillWidth: true
        Layout.preferredHeight: 30 * root.u
        radius: 8 * root.u
        color: area.pressed ? "#2e7d5b" : "#1d5c44"
        border.color: "#4fb58a"
        Text {
            anchors.centerIn: parent
            text: button.label
            color: "#ffffff"
            font.pixelSize: 14 * root.u
        }
        MouseArea { id: area; anchors.fill: parent; onClicked: button.tapped() }
    }

    Rectangle {
        objectName: "developerMenuButton"
        visible: root.cornerButton
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 8 * root.u
        width: 44 * root.u; height: 26 * root.u; radius: 13 * root.u
        color: "#cc000000"
        border.color: "#f4d000"
        Text { anchors.centerIn: parent; text: L10n.text("dev.button", L10n.revision); color: "#f4d000"; font.pixelSize: 12 * root.u; font.bold: true }
        MouseArea { anchors.fill: parent; onClicked: root.menu.open = !root.menu.open }
    }

    Rectangle {
        visible: root.menu.open
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 40 * root.u
        anchors.rightMargin: 8 * root.u
        width: 190 * root.u
        height: column.implicitHeight + 20 * root.u
        radius: 12 * root.u
        color: "#e6102a22"
        border.color: "#4fb58a"
        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 10 * root.u
            spacing: 5 * root.u
            MenuButton { visible: root.firstPage; objectName: "developerMenuInfo"; label: L10n.text("dev.info_screens", L10n.revision); onTapped: root.infoPage = true }
            MenuButton { visible: root.firstPage; objectName: "developerMenuTables"; label: L10n.text("tables.dev.page", L10n.revision); onTapped: root.tablesPage = true }
            MenuButton { visible: root.tablesPage; objectName: "developerMenuOnlineDialog"; label: L10n.text("tables.dev.online", L10n.revision); onTapped: root.menu.showTableDialog("online") }
            MenuButton { visible: root.tablesPage; objectName: "developerMenuOneGotiDialog"; label: L10n.text("tables.dev.one_goti", L10n.revision); onTapped: root.menu.showTableDialog("one_goti") }
            MenuButton { visible: root.tablesPage; objectName: "developerMenuTurboDialog"; label: L10n.text("tables.dev.turbo", L10n.revision); onTapped: root.menu.showTableDialog("turbo") }
            MenuButton { visible: root.tablesPage; objectName: "developerMenuTimerDialog"; label: L10n.text("tables.dev.timer", L10n.revision); onTapped: root.menu.showTableDialog("timer") }
            MenuButton { visible: root.tablesPage; objectName: "developerMenuPrivateDialog"; label: L10n.text("tables.dev.private", L10n.revision); onTapped: root.menu.showTableDialog("private") }
            MenuButton { visible: root.tablesPage; objectName: "developerMenuComputerDialog"; label: L10n.text("tables.dev.computer", L10n.revision); onTapped: root.menu.showTableDialog("computer") }
            MenuButton { visible: root.tablesPage; objectName: "developerMenuOfflineDialog"; label: L10n.text("tables.dev.offline", L10n.revision); onTapped: root.menu.showTableDialog("offline") }
            MenuButton { visible: root.tablesPage; label: L10n.text("dev.back", L10n.revision); onTapped: root.tablesPage = false }
            MenuButton { visible: root.firstPage; label: L10n.text("dev.toast", L10n.revision); onTapped: root.menu.showToast() }
            MenuButton { visible: root.firstPage; label: L10n.text("dev.loader", L10n.revision); onTapped: root.menu.showLoader() }
            MenuButton { visible: root.firstPage; label: L10n.text("dev.data_loader", L10n.revision); onTapped: root.menu.showDataLoader() }
            MenuButton { visible: root.firstPage; label: L10n.text("dev.info", L10n.revision); onTapped: root.menu.showInfoDialog() }
            MenuButton { visible: root.firstPage; label: L10n.text("dev.confirmation", L10n.revision); onTapped: root.menu.showConfirmationDialog() }
            MenuButton { visible: root.firstPage; label: L10n.text("dev.exit", L10n.revision); onTapped: root.menu.showExitDialog() }
            MenuButton { visible: root.firstPage; label: L10n.text("dev.hide", L10n.revision); onTapped: root.menu.hideAll() }
            MenuButton { visible: root.firstPage; label: L10n.text("dev.startup", L10n.revision); onTapped: root.menu.loadScene("_Splash") }
            MenuButton { visible: root.firstPage; label: L10n.text("dev.login", L10n.revision); onTapped: root.menu.loadScene("_Login") }
            MenuButton { visible: root.firstPage; label: L10n.text("dev.lobby", L10n.revision); onTapped: root.menu.loadScene("_Lobby") }
            MenuButton { visible: root.firstPage; label: L10n.text("dev.game", L10n.revision); onTapped: root.menu.loadScene("_Game") }
            MenuButton { visible: root.firstPage; label: L10n.text("dev.online", L10n.revision); onTapped: root.menu.openOnlineTable("CLASSIC", 0, 2) }
            MenuButton { visible: root.firstPage; label: L10n.text("dev.tournament", L10n.revision); onTapped: root.menu.joinTournament() }
            MenuButton { visible: root.firstPage;
                objectName: "developerMenuLanguage"
                label: L10n.text("dev.language", L10n.revision).arg(L10n.languageName)
                onTapped: root.menu.nextLanguage()
            }
            MenuButton { visible: root.infoPage; objectName: "developerMenuNotice"; label: L10n.text("info.notice", L10n.revision); onTapped: root.menu.showNotice() }
            MenuButton { visible: root.infoPage; objectName: "developerMenuBanners"; label: L10n.text("dev.banners", L10n.revision); onTapped: root.menu.showBanners() }
            MenuButton { visible: root.infoPage; objectName: "developerMenuRules"; label: L10n.text("info.game_rules", L10n.revision); onTapped: root.menu.showGameRules() }
            MenuButton { visible: root.infoPage; objectName: "developerMenuStatistics"; label: L10n.text("dev.statistics", L10n.revision); onTapped: root.menu.showStatistics() }
            MenuButton { visible: root.infoPage; objectName: "developerMenuWebPage"; label: L10n.text("dev.web_page", L10n.revision); onTapped: root.menu.showWebPage() }
            MenuButton { visible: root.infoPage; objectName: "developerMenuVideo"; label: L10n.text("info.video.title", L10n.revision); onTapped: root.menu.showVideo() }
            MenuButton { visible: root.infoPage; objectName: "developerMenuLeaderboard"; label: L10n.text("info.board.title", L10n.revision); onTapped: root.menu.showLeaderboard() }
            MenuButton { visible: root.infoPage; objectName: "developerMenuWelcomeBonus"; label: L10n.text("wallet.dev.bonus", L10n.revision); onTapped: root.menu.showWelcomeBonus() }
            MenuButton { visible: root.infoPage; objectName: "developerMenuShare"; label: L10n.text("wallet.dev.share", L10n.revision); onTapped: root.menu.showShare() }
            MenuButton { visible: root.infoPage; objectName: "developerMenuBack"; label: L10n.text("dev.back", L10n.revision); onTapped: root.infoPage = false }
            MenuButton { label: L10n.text("dev.close", L10n.revision); onTapped: root.menu.open = false }
        }
    }
}
