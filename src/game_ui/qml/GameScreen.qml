import QtQuick
import Ludo.Game

// The game table screen. Everything it shows comes from `game` (an LGameController): the board
// picture turned by its angle, the seats beside their corners, the pawns, the start countdown, the
// menu, the exit question and the win dialog. Taps go back to the components.
//
// The scene manager sets `game` when it loads the screen (an initial property, or
// `item.game = ...` from the loader); without it the empty board is drawn.
Item {
    id: screen
    property var game: null
    // The panels of an online table (an OnlineTablePanels); null on local tables, which show none.
    property var online: null

    objectName: "gameScreen"
    // Layout unit: the screen is laid out on a 360 x 640 stage scaled to fit.
    readonly property real u: Math.min(width / 360, height / 640)
    readonly property real boardAngle: game ? game.boardAngle : 90
    readonly property var cornerColors: game && game.boardColors.length === 4
                                        ? game.boardColors
                                        : BoardGeometry.colorOrder(0).map(c => BoardGeometry.colorName(c))

    implicitWidth: 360
    implicitHeight: 640

    TableBackground { anchors.fill: parent }

    Item {
        id: stage
        width: 360 * screen.u
        height: Math.max(640 * screen.u, screen.height)
        anchors.horizontalCenter: parent.horizontalCenter
        y: 0
        // Extra height on tall screens goes around the board, not above the top bar.
        readonly property real spare: height - 640 * screen.u

        // Top bar: menu button, table label and prize.
        MenuButton {
            objectName: "menuButton"
            x: 10 * screen.u
            y: 10 * screen.u + stage.spare * 0.15
            width: 40 * screen.u
            height: width
            visible: screen.game !== null && screen.game.menuButtonVisible
            onClicked: screen.game.openMenu()
        }
        TableLabel {
            objectName: "tableLabel"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 12 * screen.u + stage.spare * 0.15
            height: 36 * screen.u
            u: screen.u
            game: screen.game
        }

        BoardView {
            id: board
            objectName: "board"
            x: 6 * screen.u
            y: 146 * screen.u + stage.spare / 2
            width: 348 * screen.u
            angle: screen.boardAngle
            cornerColors: screen.cornerColors
            homePanels: screen.game ? screen.game.homePanels : []
            cells: screen.game ? screen.game.cells : []
            pawns: screen.game ? screen.game.pawns : []
        }

        // Seats beside their corners: above the board for the top corners, below it for the
        // bottom ones. Corners never move, so neither do the seats.
        Repeater {
            id: seatRepeater
            model: screen.game ? screen.game.seats : []
            delegate: SeatView {
                required property var modelData
                readonly property point yard: BoardGeometry.yardOrigin(Math.max(0, modelData.homePosition))
                seat: modelData
                u: screen.u
                mirrored: yard.x > 0
                x: mirrored ? stage.width - width - 6 * screen.u : 6 * screen.u
                y: yard.y === 0 ? board.y - height - 4 * screen.u : board.y + board.height + 8 * screen.u
            }
        }

        YourTurnBadge {
            objectName: "yourTurn"
            anchors.horizontalCenter: parent.horizontalCenter
            y: board.y + board.height + 106 * screen.u + stage.spare * 0.2
            u: screen.u
            // A turbo table shows its numbers there instead.
            visible: screen.game !== null && screen.game.yourTurnVisible
                     && !(screen.online !== null && screen.online.turbo.visible)
        }

        StartCountdown {
            objectName: "startCountdown"
            x: board.x
            y: board.y
            width: board.width
            height: board.height
            u: screen.u
            countdown: screen.game ? screen.game.gameStart : null
        }

        // Named by its file, as the dialogs below: a local table loads neither the online
        // panels' types nor the dialogs' until they show.
        WhenShown {
            id: onlinePanels
            anchors.fill: parent
            wanted: screen.online !== null
            source: "OnlinePanelsLayer.qml"
            onLoaded: {
                item.boardItem = board;
                item.seatAt = Qt.binding(() => screen.seatAt);
                item.u = Qt.binding(() => screen.u);
                item.online = Qt.binding(() => screen.online);
            }
        }
    }

    // The seat view of a seat number, for the online panels.
    function seatAt(pos) {
        for (let i = 0; i < seatRepeater.count; ++i) {
            const item = seatRepeater.itemAt(i);
            if (item && item.seat && item.seat.position === pos)
                return item;
        }
        return null;
    }

    // The dialogs are made when first shown.
    WhenShown {
        anchors.fill: parent
        wanted: screen.game !== null && screen.game.gameMenu !== null && screen.game.gameMenu.visible
        source: "GameMenuView.qml"
        onLoaded: {
            item.u = Qt.binding(() => screen.u);
            item.menu = Qt.binding(() => screen.game ? screen.game.gameMenu : null);
        }
    }
    WhenShown {
        anchors.fill: parent
        wanted: screen.game !== null && screen.game.exitConfirmation !== null && screen.game.exitConfirmation.visible
        source: "ExitConfirmationView.qml"
        onLoaded: {
            item.u = Qt.binding(() => screen.u);
            item.confirmation = Qt.binding(() => screen.game ? screen.game.exitConfirmation : null);
        }
    }
    WhenShown {
        anchors.fill: parent
        wanted: screen.game !== null && screen.game.winDialog !== null && screen.game.winDialog.visible
        source: "WinDialogView.qml"
        onLoaded: {
            item.u = Qt.binding(() => screen.u);
            item.dialog = Qt.binding(() => screen.game ? screen.game.winDialog : null);
            item.isLocalGame = Qt.binding(() => screen.game !== null && screen.game.isLocalGame);
        }
    }
}
