import QtQuick
import Ludo.Game
import QtQuick.Shapes

// The win dialog, bound to the GameWinDialogController: the banner, the standings, the entry
// amount, the countdown to the automatic return and the buttons back to the lobby and to a new
// game.
Item {
    id: view
    property var dialog: null
    property bool isLocalGame: false
    property real u: 1

    readonly property bool bannerShown: dialog !== null && dialog.bannerShown
    readonly property bool bannerWon: dialog !== null && dialog.bannerWon
    readonly property var rows: dialog ? dialog.rows : []
    readonly property bool fairShown: dialog !== null && dialog.fairText !== ""

    objectName: "winDialog"
    visible: dialog !== null && dialog.visible

    Rectangle {
        anchors.fill: parent
        color: "#000000"
        opacity: 0.62
        MouseArea { anchors.fill: parent }
    }

    // Rays behind the banner (a purely visual idle spin).
    Shape {
        id: rays
        visible: view.bannerWon
        width: 260 * view.u
        height: width
        x: (view.width - width) / 2
        y: bannerItem.y + bannerItem.height / 2 - height / 2
        opacity: 0.35 * (view.dialog ? view.dialog.bannerProgress : 0)
        antialiasing: true
        ShapePath {
            fillColor: "#fff3b0"
            strokeColor: "transparent"
            PathPolyline {
                path: {
                    const pts = [];
                    const c = rays.width / 2;
                    for (let i = 0; i < 16; ++i) {
                        const a0 = i / 16 * Math.PI * 2, a1 = a0 + Math.PI / 32;
                        pts.push(Qt.point(c, c));
                        pts.push(Qt.point(c + c * Math.cos(a0), c + c * Math.sin(a0)));
                        pts.push(Qt.point(c + c * Math.cos(a1), c + c * Math.sin(a1)));
                        pts.push(Qt.point(c, c));
                    }
                    return pts;
                }
            }
        }
        RotationAnimation on rotation {
            running: rays.visible
            from: 0; to: 360
            duration: 20000
            loops: Animation.Infinite
        }
    }

    Rectangle {
        id: card
        objectName: "winCard"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: 20 * view.u
        width: 328 * view.u
        height: body.implicitHeight + 72 * view.u
        radius: 24 * view.u
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#1f8263" }
            GradientStop { position: 1.0; color: "#0a3629" }
        }
        border.color: "#f4d36b"
        border.width: 3 * view.u

        // Close button.
        Rectangle {
            objectName: "winClose"
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: -10 * view.u
            width: 36 * view.u
            height: width
            radius: width / 2
            color: "#c62828"
            border.color: "#ffffff"
            border.width: 2 * view.u
            z: 2
            MenuIcon {
                anchors.centerIn: parent
                width: parent.width * 0.55
                height: width
                kind: "close"
            }
            MouseArea { anchors.fill: parent; onClicked: view.dialog.close() }
        }

        Column {
            id: body
            anchors.horizontalCenter: parent.horizontalCenter
            y: 50 * view.u
            width: parent.width - 28 * view.u
            spacing: 8 * view.u

            Row {
                visible: !view.isLocalGame
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 6 * view.u
                Text {
                    text: L10n.text("table.win.entry", L10n.revision)
                    color: Qt.rgba(1, 1, 1, 0.75)
                    font.pixelSize: 14 * view.u
                }
                Text {
                    objectName: "entryAmount"
                    text: view.dialog ? view.dialog.entryAmountText : ""
                    textFormat: Text.PlainText
                    color: "#ffd659"
                    font.pixelSize: 14 * view.u
                    font.bold: true
                }
            }
            Repeater {
                model: view.rows
                delegate: WinnerRowView {
                    required property var modelData
                    objectName: "winnerRow" + index
                    required property int index
                    width: body.width
                    u: view.u
                    item: modelData
                }
            }
            Item { width: 1; height: 4 * view.u }
            Text {
                objectName: "returnCountdown"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: view.dialog !== null && view.dialog.secondsLeft > 0
                text: L10n.text("table.win.back_in", L10n.revision).arg(view.dialog ? view.dialog.secondsLeft : 0)
                color: Qt.rgba(1, 1, 1, 0.8)
                font.pixelSize: 13 * view.u
            }
            // The check of the online game's dice; a tap opens the hand id, seed and hash.
            Text {
                objectName: "fairLine"
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                visible: view.fairShown
                text: view.dialog ? view.dialog.fairText : ""
                textFormat: Text.PlainText
                color: view.dialog && view.dialog.fairVerified ? "#b9f6ca" : "#ffcc80"
                font.pixelSize: 13 * view.u
                font.bold: true
                font.underline: true
                MouseArea { anchors.fill: parent; onClicked: view.dialog.toggleFairDetails() }
            }
            Column {
                objectName: "fairDetails"
                visible: view.fairShown && view.dialog.fairDetailsShown
                width: parent.width
                spacing: 2 * view.u
                Repeater {
                    model: view.dialog ? [
                        L10n.text("table.win.hand", L10n.revision).arg(view.dialog.fairHandId),
                        L10n.text("table.win.seed", L10n.revision).arg(view.dialog.fairSeed || "-"),
                        L10n.text("table.win.hash", L10n.revision).arg(view.dialog.fairHash)
                    ] : []
                    delegate: Text {
                        required property string modelData
                        width: parent.width
                        wrapMode: Text.WrapAnywhere
                        text: modelData
                        textFormat: Text.PlainText
                        color: Qt.rgba(1, 1, 1, 0.85)
                        font.family: "monospace"
                        font.pixelSize: 10 * view.u
                    }
                }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12 * view.u
                GameButton {
                    objectName: "backToLobby"
                    width: 142 * view.u
                    u: view.u
                    text: L10n.text("table.lobby", L10n.revision)
                    swatch: TextPalette.blueButton
                    onClicked: view.dialog.backToLobby()
                }
                GameButton {
                    objectName: "playAgain"
                    visible: view.dialog !== null && view.dialog.playAgainOffered
                    width: 142 * view.u
                    u: view.u
                    text: L10n.text("table.play_again", L10n.revision)
                    swatch: TextPalette.greenButton
                    onClicked: view.dialog.playAgain()
                }
            }
        }
    }

    Banner {
        id: bannerItem
        objectName: "banner"
        visible: view.bannerShown
        u: view.u
        anchors.horizontalCenter: parent.horizontalCenter
        // Drops from above the screen onto the top edge of the card.
        readonly property real destination: card.y - height * 0.55
        y: -height + (destination + height) * (view.dialog ? view.dialog.bannerProgress : 1)
        scale: view.dialog ? view.dialog.bannerScale : 1
        gold: view.bannerWon
        text: view.dialog ? L10n.localize(view.dialog.bannerText, L10n.revision) : ""
    }

    Confetti {
        anchors.fill: parent
        u: view.u
        playing: view.visible && view.dialog !== null && view.dialog.particlesPlaying
    }
}
