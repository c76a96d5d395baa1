import QtQuick
import Ludo.Game

// What an online table shows around the board, bound to its OnlineTablePanels: the chat button
// and the even/odd panel, the game clock, the turbo numbers, the score of each seat with its
// effects, chat bubbles at the seats, flying emoji, and the matchmaking, waiting, chat and emoji
// panels above the table. `seatAt(pos)` gives the SeatView of a seat number; the layer lies on the
// screen's stage and uses its coordinates.
Item {
    id: panels
    property var online: null
    property real u: 1
    property var seatAt: function (pos) { return null; }
    property Item boardItem: null

    readonly property var chat: online ? online.chat : null

    // Where a seat's picture is, in the layer's coordinates (the layer fills the stage the seats
    // stand on): the centre of its portrait. Reads the seat's geometry, so bindings follow it.
    function portraitOf(pos) {
        const seat = seatAt(pos);
        if (!seat || !seat.visible)
            return null;
        return Qt.point(seat.x + (seat.mirrored ? seat.width - 36 * u : 36 * u), seat.y + 33 * u);
    }
    function seatBox(pos) {
        const seat = seatAt(pos);
        return seat && seat.visible ? Qt.rect(seat.x, seat.y, seat.width, seat.height) : null;
    }

    // Chat button, top right.
    ChatButton {
        objectName: "chatButton"
        visible: panels.chat !== null && panels.chat.available
        x: panels.width - width - 10 * panels.u
        y: 10 * panels.u
        width: 40 * panels.u
        height: width
        faded: panels.chat ? panels.chat.buttonOpacity : 1
        onClicked: panels.chat.tapChatButton()
    }

    // The automatic roll toggle, under the chat button.
    Rectangle {
        objectName: "autoRoll"
        readonly property var toggle: panels.online ? panels.online.autoRoll : null
        visible: toggle !== null && toggle.visible
        x: panels.width - width - 10 * panels.u
        y: 56 * panels.u
        width: autoText.implicitWidth + 16 * panels.u
        height: 22 * panels.u
        radius: height / 2
        readonly property var swatch: toggle && toggle.on ? TextPalette.blueButton : TextPalette.toggleOff
        color: swatch.top
        Text {
            id: autoText
            anchors.centerIn: parent
            text: L10n.text("table.auto_roll", L10n.revision)
            color: parent.swatch.ink
            font.pixelSize: 11 * panels.u
            font.bold: true
        }
        MouseArea { anchors.fill: parent; onClicked: parent.toggle.toggle() }
    }

    // A tournament's feed above the board, where the empty top seats would be.
    TournamentPanelView {
        panel: panels.online ? panels.online.tournament : null
        u: panels.u
        anchors.horizontalCenter: parent.horizontalCenter
        y: panels.boardItem ? panels.boardItem.y - height - 8 * panels.u : 64 * panels.u
    }

    // The clock in the middle column above the board; even/odd in the row under the local seat.
    GameClockView {
        clock: panels.online ? panels.online.clock : null
        u: panels.u
        anchors.horizontalCenter: parent.horizontalCenter
        y: panels.boardItem ? panels.boardItem.y - height - 30 * panels.u : 100 * panels.u
    }
    EvenOddView {
        evenOdd: panels.online ? panels.online.evenOdd : null
        u: panels.u
        anchors.horizontalCenter: parent.horizontalCenter
        y: panels.boardItem ? panels.boardItem.y + panels.boardItem.height + 106 * panels.u : 600 * panels.u
    }
    TurboNumberPanelView {
        panel: panels.online ? panels.online.turbo : null
        u: panels.u
        anchors.horizontalCenter: parent.horizontalCenter
        y: panels.boardItem ? panels.boardItem.y + panels.boardItem.height + 104 * panels.u : 598 * panels.u
    }

    // Points at each seat, over the top edge of its card, and their effects.
    Repeater {
        model: panels.online && panels.online.scores.visible ? panels.online.scores.seats : []
        delegate: Rectangle {
            id: score
            required property var modelData
            readonly property var box: panels.seatBox(modelData.position)
            objectName: "score" + modelData.position
            visible: modelData.visible && box !== null
            // Centred over the seat's dice panel.
            x: box ? box.x + (panels.seatAt(modelData.position).mirrored ? box.width - 100 * panels.u : 100 * panels.u) - width / 2 : 0
            y: box ? box.y - 10 * panels.u : 0
            width: 72 * panels.u
            height: 20 * panels.u
            radius: height / 2
            color: TextPalette.onlinePanel.top
            border.color: Qt.rgba(1, 1, 1, 0.5)
            border.width: 1 * panels.u
            Text {
                anchors.centerIn: parent
                // Drawn smaller rather than out of the pill.
                width: parent.width - 8 * panels.u
                horizontalAlignment: Text.AlignHCenter
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 6 * panels.u
                text: score.modelData.moverText.length > 0 ? L10n.localize(score.modelData.moverText, L10n.revision) + " · " + score.modelData.text
                                                           : score.modelData.text
                color: TextPalette.onlinePanel.ink
                font.pixelSize: 9.5 * panels.u
                font.bold: true
            }
        }
    }
    Repeater {
        model: panels.online ? panels.online.scores.effects : []
        delegate: Rectangle {
            required property var modelData
            readonly property point at: panels.portraitOf(modelData.position) || Qt.point(-100, -100)
            objectName: "scoreEffect"
            readonly property var swatch: modelData.gain ? TextPalette.scoreGain : TextPalette.scoreLoss
            x: at.x - width / 2
            y: at.y - height / 2 - modelData.rise * 0.3 * panels.u
            width: effectText.implicitWidth + 16 * panels.u
            height: 26 * panels.u
            radius: height / 2
            color: swatch.top
            border.color: "#ffffff"
            border.width: 1.5 * panels.u
            scale: modelData.scale
            opacity: modelData.opacity
            Text {
                id: effectText
                anchors.centerIn: parent
                text: modelData.text
                color: parent.swatch.ink
                font.pixelSize: 15 * panels.u
                font.bold: true
            }
        }
    }

    // Badges: the win-box star flies from the board's middle to the mover's seat; the extra roll
    // rises from the seat.
    Repeater {
        model: panels.online ? panels.online.scores.badges : []
        delegate: Item {
            id: badge
            required property var modelData
            readonly property point seatAt: panels.portraitOf(modelData.position) || Qt.point(-100, -100)
            readonly property point middle: panels.boardItem
                                            ? Qt.point(panels.boardItem.x + panels.boardItem.width / 2,
                                                       panels.boardItem.y + panels.boardItem.height / 2)
                                            : Qt.point(panels.width / 2, panels.height / 2)
            objectName: modelData.winBox ? "winBoxBadge" : "extraRoll"
            width: (modelData.winBox ? 64 : 96) * panels.u
            height: (modelData.winBox ? 64 : 30) * panels.u
            x: (modelData.winBox ? middle.x + (seatAt.x - middle.x) * modelData.toCorner : seatAt.x) - width / 2
            y: (modelData.winBox ? middle.y + (seatAt.y - middle.y) * modelData.toCorner : seatAt.y - modelData.rise * 0.4 * panels.u) - height / 2
            scale: modelData.scale
            opacity: modelData.opacity
            StarMark {
                visible: badge.modelData.winBox
                anchors.fill: parent
                fillColor: "#ffd24a"
                strokeColor: "#8a5a00"
                strokeWidth: 2.5 * panels.u
            }
            Rectangle {
                visible: !badge.modelData.winBox
                anchors.fill: parent
                radius: height / 2
                gradient: Gradient {
                    GradientStop { position: 0.0; color: TextPalette.yourTurn.top }
                    GradientStop { position: 1.0; color: TextPalette.yourTurn.bottom }
                }
                border.color: "#ffffff"
                border.width: 2 * panels.u
                Text {
                    anchors.centerIn: parent
                    text: L10n.text("table.extra_roll", L10n.revision)
                    color: TextPalette.yourTurn.ink
                    font.pixelSize: 14 * panels.u
                    font.bold: true
                }
            }
        }
    }

    // Chat bubbles beside the seats' pictures.
    Repeater {
        model: panels.chat ? panels.chat.bubbles : []
        delegate: Rectangle {
            id: bubble
            required property var modelData
            readonly property var box: panels.seatBox(modelData.position)
            readonly property bool upper: box !== null && box.y + box.height / 2 < panels.height / 2
            readonly property bool rightHand: box !== null && box.x + box.width / 2 > panels.width / 2
            objectName: "chatBubble" + modelData.position
            visible: box !== null
            width: Math.min(150 * panels.u, bubbleText.implicitWidth + 18 * panels.u)
            height: bubbleText.height + 12 * panels.u
            x: box ? (rightHand ? box.x + box.width - width - 4 * panels.u : box.x + 4 * panels.u) : 0
            y: box ? (upper ? box.y + box.height + 2 * panels.u : box.y - height - 2 * panels.u) : 0
            radius: 10 * panels.u
            color: TextPalette.chatBubble.top
            border.color: Qt.rgba(0, 0, 0, 0.25)
            border.width: 1 * panels.u
            Text {
                id: bubbleText
                objectName: "chatBubbleText"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, 150 * panels.u - 18 * panels.u)
                text: bubble.modelData.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                color: TextPalette.chatBubble.ink
                font.pixelSize: 12 * panels.u
            }
        }
    }

    // Taps on a seat's picture open its emoji list.
    Repeater {
        model: panels.chat && panels.chat.available ? 4 : 0
        delegate: MouseArea {
            required property int index
            readonly property point at: panels.portraitOf(index) || Qt.point(-100, -100)
            x: at.x - 28 * panels.u
            y: at.y - 28 * panels.u
            width: 56 * panels.u
            height: width
            onClicked: panels.chat.openEmojiList(index)
        }
    }

    // Emoji on their way and at their target.
    Repeater {
        model: panels.chat ? panels.chat.flights : []
        delegate: EmojiFace {
            required property var modelData
            readonly property point from: panels.portraitOf(modelData.from) || Qt.point(0, 0)
            readonly property point to: panels.portraitOf(modelData.to) || Qt.point(0, 0)
            objectName: "emojiFlight"
            width: 46 * panels.u
            height: width
            x: from.x + (to.x - from.x) * modelData.progress - width / 2
            y: from.y + (to.y - from.y) * modelData.progress - height / 2
            type: modelData.emoji
            frame: modelData.frame
            // A soft shade under it, so that it reads over the light squares of the board.
            Rectangle {
                z: -1
                anchors.fill: parent
                anchors.margins: -3 * panels.u
                radius: width / 2
                color: Qt.rgba(0, 0, 0, 0.28)
            }
        }
    }

    ReadyButtonView {
        button: panels.online ? panels.online.readyButton : null
        u: panels.u
        anchors.horizontalCenter: parent.horizontalCenter
        y: panels.boardItem ? panels.boardItem.y + panels.boardItem.height / 2 - height / 2 : 300 * panels.u
    }

    // Panels above the table.
    SearchingPanelView {
        anchors.fill: parent
        panel: panels.online ? panels.online.searching : null
        u: panels.u
    }
    PrivateWaitingView {
        anchors.fill: parent
        dialog: panels.online ? panels.online.privateWaiting : null
        u: panels.u
    }
    EvenOddShopView {
        anchors.fill: parent
        evenOdd: panels.online ? panels.online.evenOdd : null
        u: panels.u
    }
    EmojiPickerView {
        anchors.fill: parent
        chat: panels.chat
        u: panels.u
    }
    ChatPanelView {
        anchors.fill: parent
        chat: panels.chat
        u: panels.u
    }
    TournamentEndView {
        anchors.fill: parent
        dialog: panels.online ? panels.online.tournamentEnd : null
        u: panels.u
    }
    // The chat question.
    Item {
        objectName: "chatQuestion"
        anchors.fill: parent
        visible: panels.chat !== null && panels.chat.enableQuestionVisible
        Rectangle { anchors.fill: parent; color: Qt.rgba(0, 0, 0, 0.45); MouseArea { anchors.fill: parent } }
        OnlinePanelCard {
            u: panels.u
            anchors.centerIn: parent
            width: 300 * panels.u
            height: 200 * panels.u
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 16 * panels.u
                text: L10n.text("table.chat.setting", L10n.revision)
                color: TextPalette.onlinePanel.ink
                font.pixelSize: 17 * panels.u
                font.bold: true
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 48 * panels.u
                width: parent.width - 32 * panels.u
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: panels.chat ? L10n.localize(panels.chat.enableQuestionText, L10n.revision) : ""
                color: TextPalette.onlinePanel.ink
                font.pixelSize: 13 * panels.u
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 14 * panels.u
                spacing: 14 * panels.u
                GameButton { width: 110 * panels.u; u: panels.u; text: L10n.text("table.no", L10n.revision); swatch: TextPalette.safeChoice; onClicked: panels.chat.answerEnableChat(false) }
                GameButton { width: 110 * panels.u; u: panels.u; text: L10n.text("table.yes", L10n.revision); swatch: TextPalette.greenButton; onClicked: panels.chat.answerEnableChat(true) }
            }
        }
    }
}
