import QtQuick
import Ludo.Game

// One seat beside the board, bound to its LPlayerController: picture and name, the dice panel with
// the die, skip markers, hand pointer and turn highlight. `mirrored` puts the die on the left for
// the seats of the right-hand column, so the die always faces the middle of the screen.
Item {
    id: view
    property var seat: null
    property bool mirrored: false
    property real u: 1 // pixels per layout unit (the layout is drawn for a 360 wide screen)
    readonly property var ring: seat ? seat.ring : null // the seat's TurnTimerController (online phases)

    readonly property color tint: seat ? seat.colorHex : "#888888"
    readonly property bool hasTurn: seat !== null && seat.turnHighlightVisible
    readonly property bool finished: seat !== null && seat.state === Vocabulary.PlayerState.WIN

    objectName: seat ? "seat" + seat.position : "seat"
    visible: seat !== null && seat.active && seat.homePosition >= 0
    width: 172 * u
    height: 92 * u

    function side(x, w) { return mirrored ? width - x - w : x; }

    // The panel card behind the seat.
    Rectangle {
        id: card
        visible: view.seat !== null && (view.seat.profileVisible || view.seat.emptySeatVisible || view.seat.takeSeatVisible)
        x: view.side(0, width)
        y: 0
        width: 136 * view.u
        height: 88 * view.u
        radius: 16 * view.u
        color: TextPalette.seatCard
        border.color: view.hasTurn ? view.tint : Qt.rgba(1, 1, 1, 0.18)
        border.width: (view.hasTurn ? 2.5 : 1) * view.u
    }

    // Profile: picture and name. Turned as one piece for players across the device.
    Item {
        id: profile
        objectName: "profile"
        visible: view.seat !== null && view.seat.profileVisible
        x: view.side(4 * view.u, width)
        y: 2 * view.u
        width: 64 * view.u
        height: 84 * view.u
        rotation: view.seat ? view.seat.profileRotation : 0

        // Turn highlight: a ripple in the seat colour, grown by the seat.
        Rectangle {
            objectName: "turnHighlight"
            visible: view.hasTurn
            anchors.centerIn: portrait
            width: portrait.width
            height: width
            radius: width / 2
            color: "transparent"
            border.color: view.tint
            border.width: 4 * view.u
            scale: view.seat ? view.seat.turnHighlightScale : 1
            opacity: Math.max(0, Math.min(1, (1.45 - scale) / 0.45))
        }
        Rectangle {
            // Steady glow under the picture while it is this seat's turn.
            visible: view.hasTurn
            anchors.centerIn: portrait
            width: portrait.width + 8 * view.u
            height: width
            radius: width / 2
            color: Qt.rgba(1, 1, 1, 0.2)
            border.color: view.tint
            border.width: 3 * view.u
        }
        // The ring of a timed online phase.
        TurnRing {
            anchors.centerIn: portrait
            width: portrait.width + 14 * view.u
            height: width
            u: view.u
            tint: view.tint
            timer: view.ring
        }
        Avatar {
            id: portrait
            anchors.horizontalCenter: parent.horizontalCenter
            y: 4 * view.u
            width: 54 * view.u
            height: width
            avatar: view.seat ? view.seat.avatar : null
            // The disc has the seat colour already; a light ring sets it off the card.
            ringColor: "#fffdf8"
            opacity: view.seat && view.seat.isSittingOut ? 0.5 : 1
        }
        Rectangle {
            // Seat colour chip with the seat's pawn, so a seat reads at a glance.
            anchors.right: portrait.right
            anchors.bottom: portrait.bottom
            anchors.rightMargin: -4 * view.u
            width: 20 * view.u
            height: width
            radius: width / 2
            color: "#ffffff"
            PawnFigure {
                anchors.centerIn: parent
                width: parent.width * 0.62
                height: width * 1.3
                tint: view.tint
            }
        }
        Text {
            objectName: "seatName"
            anchors.horizontalCenter: parent.horizontalCenter
            y: portrait.y + portrait.height + 4 * view.u
            width: parent.width + 4 * view.u
            horizontalAlignment: Text.AlignHCenter
            text: view.seat ? view.seat.nameText : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: TextPalette.seatName
            font.pixelSize: 13 * view.u
            font.bold: true
            style: Text.Raised
            styleColor: Qt.rgba(0, 0, 0, 0.5)
        }
        Rectangle {
            visible: view.seat !== null && view.seat.isSittingOut
            anchors.centerIn: portrait
            width: 58 * view.u
            height: 16 * view.u
            radius: height / 2
            color: TextPalette.sittingOutTag.top
            Text {
                anchors.centerIn: parent
                text: L10n.text("table.sitting_out", L10n.revision)
                color: TextPalette.sittingOutTag.ink
                font.pixelSize: 9 * view.u
                font.bold: true
            }
        }
        Rectangle {
            visible: view.seat !== null && view.seat.isReady
            anchors.horizontalCenter: portrait.horizontalCenter
            anchors.bottom: portrait.top
            anchors.bottomMargin: -6 * view.u
            width: 44 * view.u
            height: 14 * view.u
            radius: height / 2
            color: TextPalette.readyTag.top
            Text {
                anchors.centerIn: parent
                text: L10n.text("table.ready", L10n.revision)
                color: TextPalette.readyTag.ink
                font.pixelSize: 9 * view.u
                font.bold: true
            }
        }
    }

    // An empty seat.
    Item {
        visible: view.seat !== null && !view.seat.profileVisible && (view.seat.emptySeatVisible || view.seat.takeSeatVisible)
        x: view.side(4 * view.u, width)
        y: 2 * view.u
        width: 64 * view.u
        height: 84 * view.u
        Rectangle {
            id: emptyDisc
            anchors.horizontalCenter: parent.horizontalCenter
            y: 4 * view.u
            width: 54 * view.u
            height: width
            radius: width / 2
            color: Qt.rgba(1, 1, 1, 0.12)
            border.color: Qt.rgba(1, 1, 1, 0.5)
            border.width: 2 * view.u
            PawnFigure {
                anchors.centerIn: parent
                width: parent.width * 0.46
                height: width * 1.3
                tint: "#9aa5a0"
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            y: emptyDisc.y + emptyDisc.height + 4 * view.u
            text: view.seat && view.seat.takeSeatButtonVisible ? L10n.text("table.take_seat", L10n.revision) : L10n.text("table.empty", L10n.revision)
            color: TextPalette.seatNote
            font.pixelSize: 12 * view.u
            font.bold: true
        }
    }

    // Dice panel with the die and the skip markers.
    Rectangle {
        id: dicePanel
        objectName: "dicePanel"
        visible: view.seat !== null && view.seat.dicePanelVisible
        x: view.side(70 * view.u, width)
        y: 8 * view.u
        width: 60 * view.u
        height: 56 * view.u
        radius: 12 * view.u
        border.color: "#ffffff"
        border.width: 2 * view.u
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.lighter(view.tint, 1.2) }
            GradientStop { position: 1.0; color: Qt.darker(view.tint, 1.35) }
        }
        opacity: view.finished ? 0.55 : 1
        DiceView {
            anchors.centerIn: parent
            width: 38 * view.u
            height: width
            dice: view.seat ? view.seat.dice : null
        }
    }
    Row {
        objectName: "skipMarkers"
        visible: view.seat !== null && view.seat.skipPanelVisible && view.seat.skipMarkerCount > 0
        anchors.horizontalCenter: dicePanel.horizontalCenter
        y: dicePanel.y + dicePanel.height + 7 * view.u
        spacing: 3 * view.u
        Repeater {
            model: view.seat ? view.seat.skipMarkers : []
            delegate: Rectangle {
                required property var modelData
                width: 9 * view.u
                height: width
                radius: width / 2
                color: modelData ? "#e53935" : Qt.rgba(1, 1, 1, 0.25)
                border.color: modelData ? "#ffffff" : Qt.rgba(1, 1, 1, 0.6)
                border.width: 1 * view.u
            }
        }
    }

    // Hand pointer at the die, pointing inwards from the middle of the screen.
    HandPointer {
        objectName: "handPointer"
        visible: view.seat !== null && (view.seat.handVisible || view.seat.turboHandVisible)
        width: 38 * view.u
        height: 31 * view.u
        leftHand: !view.mirrored
        readonly property real travel: 8 * view.u * (view.seat ? view.seat.handProgress : 0)
        x: view.mirrored ? dicePanel.x - width - 2 * view.u + travel
                         : dicePanel.x + dicePanel.width + 2 * view.u - travel
        y: dicePanel.y + (dicePanel.height - height) / 2
        tilt: view.seat ? view.seat.profileRotation : 0
    }
}
