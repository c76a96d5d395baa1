import QtQuick
import Ludo.Lobby

// The lobby screen: the top bar (avatar, name, coins, notice, settings, the menu), the cash or
// free-play panel, the play entries in the order the component gives and the bottom row of
// leaderboard, profile, sharing and the support channels. Sizes are in units of a 360 x 640 screen.
Item {
    id: view
    property QtObject lobby: null
    property QtObject developerMenu: null
    property real u: Math.min(width / 360, height / 640)
    // Room for the developer menu's corner button, when the window shows one.
    property bool reserveCorner: false
    signal logoutRequested()

    readonly property var entryLook: ({
        "BtnPlayOnlineGame": { titleKey: "lobby.play.online", subKey: "lobby.sub.two_players", glyph: "pawns2", tone: "#c62828", count: "TxtClassicOnlinePlayers" },
        "BtnPlayOneGoti": { titleKey: "lobby.play.online", subKey: "lobby.sub.four_players", glyph: "pawns4", tone: "#2e7d32", count: "TxtOneGotiOnlinePlayers" },
        "BtnPlayTimer": { titleKey: "lobby.play.timer", subKey: "lobby.sub.timer", glyph: "timer", tone: "#1565c0", count: "TxtTimerOnlinePlayers" },
        "BtnPlayTurbo": { titleKey: "lobby.play.turbo", subKey: "lobby.sub.turbo", glyph: "turbo", tone: "#ef6c00", count: "TxtTurboOnlinePlayers" },
        "BtnPlayPrivateGame": { titleKey: "lobby.play.private", subKey: "lobby.sub.private", glyph: "lock", tone: "#6a1b9a", count: "" },
        "BtnPlayVsComputerGame": { titleKey: "lobby.play.computer", subKey: "lobby.sub.computer", glyph: "computer", tone: "#00796b", count: "" },
        "BtnPlayOfflineGame": { titleKey: "lobby.play.offline", subKey: "lobby.sub.offline", glyph: "phone", tone: "#ad1457", count: "" },
        "BtnPlayTournament": { titleKey: "lobby.play.tournament", subKey: "lobby.sub.tournament", glyph: "trophy", tone: "#b8860b", count: "TxtTourneyOnlinePlayers" }
    })

    component MenuEntry: Rectangle {
        id: entry
        property string label
        property color ink: "white"
        signal tapped()
        width: parent ? parent.width : 0
        height: 38 * view.u
        radius: 8 * view.u
        color: entryArea.pressed ? "#1d5c44" : "transparent"
        Text {
            anchors.verticalCenter: parent.verticalCenter
            x: 10 * view.u
            text: entry.label
            color: entry.ink
            font.pixelSize: 14 * view.u
        }
        MouseArea {
            id: entryArea
            anchors.fill: parent
            onClicked: {
                menu.visible = false
                entry.tapped()
            }
        }
    }

    // --- top bar ---
    Rectangle {
        id: topBar
        objectName: "lobbyTopBar"
        anchors.left: parent.left
        anchors.right: parent.right
        height: 68 * view.u
        color: "#cc06231a"
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: Math.max(1, view.u); color: "#2f8f68" }

        LobbyAvatar {
            id: avatar
            objectName: "lobbyAvatar"
            anchors.left: parent.left
            anchors.leftMargin: 10 * view.u
            anchors.verticalCenter: parent.verticalCenter
            width: 50 * view.u
            height: width
            u: view.u
            builtIn: view.lobby ? view.lobby.builtInAvatar : true
            index: view.lobby ? view.lobby.avatarIndex : 0
            url: view.lobby ? view.lobby.avatarUrl : ""
            images: view.lobby ? view.lobby.images : null
        }
        Column {
            anchors.left: avatar.right
            anchors.leftMargin: 9 * view.u
            anchors.right: topButtons.left
            anchors.rightMargin: 4 * view.u
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4 * view.u
            Text {
                objectName: "lobbyUserName"
                width: parent.width
                elide: Text.ElideRight
                text: view.lobby ? view.lobby.userName : ""
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 16 * view.u
                font.bold: true
            }
            Rectangle {
                objectName: "lobbyCoinPill"
                width: coinRow.implicitWidth + 14 * view.u
                height: 22 * view.u
                radius: height / 2
                color: "#40000000"
                border.color: "#f6c400"
                border.width: Math.max(1, view.u)
                Row {
                    id: coinRow
                    anchors.verticalCenter: parent.verticalCenter
                    x: 4 * view.u
                    spacing: 5 * view.u
                    LobbyGlyph { width: 16 * view.u; height: width; kind: "coin"; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        objectName: "lobbyCoins"
                        anchors.verticalCenter: parent.verticalCenter
                        text: view.lobby ? view.lobby.coins : ""
                        textFormat: Text.PlainText
                        color: "#fff3a6"
                        font.pixelSize: 13 * view.u
                        font.bold: true
                    }
                }
            }
        }
        Row {
            id: topButtons
            anchors.right: parent.right
            anchors.rightMargin: (view.reserveCorner ? 56 : 8) * view.u
            anchors.verticalCenter: parent.verticalCenter
            spacing: (view.reserveCorner ? 0 : 4) * view.u
            LobbyRoundButton {
                objectName: "BtnNotice"
                u: view.u
                glyph: "bell"
                badge: view.lobby && view.lobby.noticeBadge ? 1 : 0
                onClicked: if (view.lobby) view.lobby.BtnNotice()
            }
            LobbyRoundButton {
                objectName: "BtnSettings"
                u: view.u
                glyph: "gear"
                onClicked: if (view.lobby) view.lobby.BtnSettings()
            }
            LobbyRoundButton {
                objectName: "lobbyMenuButton"
                u: view.u
                glyph: "menu"
                onClicked: menu.visible = !menu.visible
            }
        }
    }

    // --- the wallet (cash) or free-play panel ---
    Rectangle {
        id: panel
        anchors.top: topBar.bottom
        anchors.topMargin: 10 * view.u
        anchors.horizontalCenter: parent.horizontalCenter
        width: 340 * view.u
        height: 50 * view.u
        radius: 12 * view.u
        color: "#b3081f18"
        border.color: "#2f8f68"
        border.width: Math.max(1, view.u)

        Row {
            id: cashPanel
            objectName: "CashGamePanel"
            visible: view.lobby ? view.lobby.cashPanel : false
            anchors.centerIn: parent
            spacing: 8 * view.u
            Repeater {
                model: [
                    { name: "BtnAddCoin", key: "lobby.add_coin", face: "#f6c400", ink: "#1b1b1b" },
                    { name: "BtnWithdrawAmount", key: "lobby.withdraw", face: "#1d5c44", ink: "white" },
                    { name: "BtnWithdrawHistory", key: "lobby.history", face: "#1d5c44", ink: "white" },
                    { name: "BtnKyc", key: "lobby.kyc", face: "#1d5c44", ink: "white" }
                ]
                delegate: Rectangle {
                    required property var modelData
                    objectName: modelData.name
                    width: 76 * view.u
                    height: 32 * view.u
                    radius: height / 2
                    color: walletArea.pressed ? Qt.darker(modelData.face, 1.2) : modelData.face
                    border.color: "#8fe0b8"
                    border.width: Math.max(1, view.u)
                    Text {
                        anchors.centerIn: parent
                        text: L10n.text(modelData.key, L10n.revision)
                        color: modelData.ink
                        font.pixelSize: 12 * view.u
                        font.bold: true
                    }
                    MouseArea {
                        id: walletArea
                        anchors.fill: parent
                        onClicked: if (view.lobby) view.lobby[modelData.name]()
                    }
                }
            }
        }
        Row {
            objectName: "FunGamePanel"
            visible: view.lobby ? view.lobby.funPanel : true
            anchors.centerIn: parent
            spacing: 10 * view.u
            LobbyGlyph { width: 26 * view.u; height: width; kind: "coin"; anchors.verticalCenter: parent.verticalCenter }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    text: L10n.text("lobby.fun.title", L10n.revision)
                    color: "#fff3a6"
                    font.pixelSize: 14 * view.u
                    font.bold: true
                }
                Text {
                    text: L10n.text("lobby.fun.text", L10n.revision)
                    color: "#cfe9dc"
                    font.pixelSize: 11 * view.u
                }
            }
        }
    }

    // --- the play entries ---
    Flickable {
        id: entries
        anchors.top: panel.bottom
        anchors.topMargin: 10 * view.u
        anchors.bottom: bottomBar.top
        anchors.bottomMargin: 6 * view.u
        anchors.horizontalCenter: parent.horizontalCenter
        width: 340 * view.u
        contentHeight: grid.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Grid {
            id: grid
            objectName: "lobbyPlayEntries"
            columns: 2
            spacing: 10 * view.u
            Repeater {
                model: view.lobby ? view.lobby.playEntries : []
                delegate: LobbyTile {
                    required property var modelData
                    readonly property var look: view.entryLook[modelData.name]
                    objectName: modelData.name
                    u: view.u
                    width: 165 * view.u
                    height: 96 * view.u
                    title: L10n.text(look.titleKey, L10n.revision)
                    subtitle: L10n.text(look.subKey, L10n.revision)
                    glyph: look.glyph
                    tone: look.tone
                    players: look.count.length > 0 && view.lobby ? view.lobby[look.count] : ""
                    onClicked: view.lobby.play(modelData.name)
                }
            }
        }
    }

    // --- bottom row ---
    Rectangle {
        id: bottomBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 74 * view.u
        color: "#cc06231a"
        Rectangle { width: parent.width; height: Math.max(1, view.u); color: "#2f8f68" }
        Row {
            anchors.centerIn: parent
            spacing: 2 * view.u
            Repeater {
                model: [
                    { name: "BtnLeaderboard", glyph: "podium", key: "lobby.leaderboard", face: "#b8860b" },
                    { name: "BtnProfile", glyph: "person", key: "lobby.profile", face: "#1565c0" },
                    { name: "BtnShare", glyph: "share", key: "lobby.share", face: "#6a1b9a" },
                    { name: "BtnWhatsapp", glyph: "chat", key: "lobby.whatsapp", face: "#2e7d32" },
                    { name: "BtnYoutube", glyph: "play", key: "lobby.youtube", face: "#c62828" },
                    { name: "BtnTelegram", glyph: "plane", key: "lobby.telegram", face: "#0277bd" }
                ]
                delegate: LobbyRoundButton {
                    required property var modelData
                    objectName: modelData.name
                    u: view.u
                    glyph: modelData.glyph
                    caption: L10n.text(modelData.key, L10n.revision)
                    face: modelData.face
                    onClicked: if (view.lobby) view.lobby[modelData.name]()
                }
            }
        }
    }

    // --- the menu: logout (settings arrive with their feature) and the developer menu ---
    MouseArea {
        anchors.fill: parent
        visible: menu.visible
        onClicked: menu.visible = false
    }
    Rectangle {
        id: menu
        objectName: "lobbyMenu"
        visible: false
        anchors.right: parent.right
        anchors.rightMargin: 10 * view.u
        y: topBar.height - 6 * view.u
        width: 170 * view.u
        height: menuColumn.implicitHeight + 12 * view.u
        radius: 10 * view.u
        color: "#f2082b20"
        border.color: "#4fb58a"
        border.width: Math.max(1, view.u)
        Column {
            id: menuColumn
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 6 * view.u
            MenuEntry {
                objectName: "lobbyLogout"
                label: L10n.text("lobby.menu.logout", L10n.revision)
                ink: "#ff8a80"
                onTapped: view.logoutRequested()
            }
            MenuEntry {
                objectName: "lobbyDeveloperMenu"
                visible: view.developerMenu !== null
                label: L10n.text("lobby.menu.developer", L10n.revision)
                onTapped: view.developerMenu.open = true
            }
        }
    }
}
