import QtQuick
import Ludo.Game

// The waiting room of a private table, bound to a PrivateRoomInfoDialogController: the room code
// to share, the variant and the players, the seconds left, and leaving with its question.
Item {
    id: view
    property var dialog: null
    property real u: 1

    objectName: "privateWaiting"
    visible: dialog !== null && dialog.visible

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.45)
        MouseArea { anchors.fill: parent }
    }

    OnlinePanelCard {
        u: view.u
        anchors.centerIn: parent
        width: 300 * view.u
        height: 292 * view.u

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 18 * view.u
            text: L10n.text("table.private.title", L10n.revision)
            color: TextPalette.onlinePanel.ink
            font.pixelSize: 18 * view.u
            font.bold: true
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 50 * view.u
            text: L10n.text("table.private.room_code", L10n.revision)
            color: TextPalette.onlinePanelNote.ink
            font.pixelSize: 13 * view.u
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 70 * view.u
            width: code.implicitWidth + 32 * view.u
            height: 46 * view.u
            radius: 12 * view.u
            color: TextPalette.roomCode.top
            border.color: Qt.rgba(1, 1, 1, 0.4)
            border.width: 1 * view.u
            Text {
                id: code
                objectName: "roomCode"
                anchors.centerIn: parent
                text: view.dialog ? view.dialog.roomCode : ""
                textFormat: Text.PlainText
                color: TextPalette.roomCode.ink
                font.pixelSize: 28 * view.u
                font.bold: true
                font.letterSpacing: 3 * view.u
            }
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 128 * view.u
            text: view.dialog ? L10n.text("table.private.mode", L10n.revision).arg(view.dialog.gameMode).arg(view.dialog.maxPlayer) : ""
            textFormat: Text.PlainText
            color: TextPalette.onlinePanel.ink
            font.pixelSize: 13 * view.u
        }
        Text {
            objectName: "privateCountdown"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 150 * view.u
            text: view.dialog ? view.dialog.countdownText : ""
            color: TextPalette.onlinePanel.ink
            font.pixelSize: 34 * view.u
            font.bold: true
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 194 * view.u
            text: L10n.text("table.private.waiting", L10n.revision)
            color: TextPalette.onlinePanelNote.ink
            font.pixelSize: 12 * view.u
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 226 * view.u
            spacing: 12 * view.u
            GameButton {
                objectName: "privateLeave"
                width: 124 * view.u
                height: 44 * view.u
                u: view.u
                text: L10n.text("table.private.leave", L10n.revision)
                swatch: TextPalette.proceedChoice
                onClicked: view.dialog.tapBack()
            }
            GameButton {
                objectName: "privateShare"
                width: 124 * view.u
                height: 44 * view.u
                u: view.u
                text: L10n.text("table.private.share", L10n.revision)
                swatch: TextPalette.safeChoice
                onClicked: view.dialog.share()
            }
        }

        // The question before leaving.
        Rectangle {
            objectName: "privateLeaveQuestion"
            anchors.fill: parent
            radius: parent.radius
            visible: view.dialog !== null && view.dialog.leaveQuestionVisible
            color: TextPalette.onlinePanel.bottom
            MouseArea { anchors.fill: parent }
            Text {
                objectName: "privateLeaveTitle"
                anchors.horizontalCenter: parent.horizontalCenter
                y: 24 * view.u
                text: L10n.text("table.private.message", L10n.revision)
                color: TextPalette.onlinePanel.ink
                font.pixelSize: 18 * view.u
                font.bold: true
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 70 * view.u
                width: parent.width - 40 * view.u
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: view.dialog ? L10n.localize(view.dialog.leaveQuestionText, L10n.revision) : ""
                color: TextPalette.onlinePanel.ink
                font.pixelSize: 16 * view.u
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 190 * view.u
                spacing: 16 * view.u
                GameButton {
                    width: 110 * view.u
                    u: view.u
                    text: L10n.text("table.no", L10n.revision)
                    swatch: TextPalette.safeChoice
                    onClicked: view.dialog.answerLeave(false)
                }
                GameButton {
                    width: 110 * view.u
                    u: view.u
                    text: L10n.text("table.yes", L10n.revision)
                    swatch: TextPalette.proceedChoice
                    onClicked: view.dialog.answerLeave(true)
                }
            }
        }
    }
}
