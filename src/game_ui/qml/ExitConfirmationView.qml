import QtQuick
import Ludo.Game

// The "Exit to Lobby" question of online tables, bound to ExitConfirmation.
Item {
    id: view
    property var confirmation: null
    property real u: 1

    objectName: "exitConfirmation"
    visible: confirmation !== null && confirmation.visible

    Rectangle {
        anchors.fill: parent
        color: "#000000"
        opacity: 0.55
        MouseArea { anchors.fill: parent }
    }
    Rectangle {
        anchors.centerIn: parent
        width: 300 * view.u
        height: content.implicitHeight + 40 * view.u
        radius: 20 * view.u
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#1c7a5c" }
            GradientStop { position: 1.0; color: "#0c3b2d" }
        }
        border.color: "#f4d36b"
        border.width: 2 * view.u
        Column {
            id: content
            anchors.centerIn: parent
            width: parent.width - 40 * view.u
            spacing: 16 * view.u
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: view.confirmation ? L10n.localize(view.confirmation.title, L10n.revision) : ""
                color: "#ffd659"
                font.pixelSize: 22 * view.u
                font.bold: true
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: view.confirmation ? L10n.localize(view.confirmation.message, L10n.revision) : ""
                color: "#ffffff"
                font.pixelSize: 16 * view.u
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 16 * view.u
                // As in every yes/no question: the safe answer first, in the safe colour.
                GameButton {
                    objectName: "exitNo"
                    width: 110 * view.u
                    u: view.u
                    text: view.confirmation ? L10n.localize(view.confirmation.noText, L10n.revision) : ""
                    swatch: TextPalette.safeChoice
                    onClicked: view.confirmation.no()
                }
                GameButton {
                    objectName: "exitYes"
                    width: 110 * view.u
                    u: view.u
                    text: view.confirmation ? L10n.localize(view.confirmation.yesText, L10n.revision) : ""
                    swatch: TextPalette.proceedChoice
                    onClicked: view.confirmation.yes()
                }
            }
        }
    }
}
