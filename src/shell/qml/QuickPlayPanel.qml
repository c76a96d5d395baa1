import QtQuick
import Ludo.Feedback
import QtQuick.Layouts

// The local tables a person can open at once: against the computer or pass-and-play, the number
// of seats and (against the computer) one's colour; and the developer menu. Sizes are in units of
// a 360-wide screen.
Item {
    id: panel
    required property QtObject quickPlay
    property QtObject developerMenu: null
    property real u: 1
    implicitHeight: card.height

    readonly property var swatches: ({ "red": "#BC1419", "green": "#039543", "yellow": "#F4D000", "blue": "#0F95E4" })

    component Choice: Rectangle {
        id: choice
        property string label
        property bool chosen: false
        signal tapped()
        Layout.fillWidth: true
        Layout.preferredHeight: 36 * panel.u
        radius: height / 2
        color: chosen ? "#f4d000" : (area.pressed ? "#2e7d5b" : "#1d5c44")
        border.color: chosen ? "#fff3a6" : "#4fb58a"
        border.width: Math.max(1, panel.u)
        Text {
            anchors.centerIn: parent
            text: choice.label
            textFormat: Text.PlainText
            color: choice.chosen ? "#1b1b1b" : "#ffffff"
            font.pixelSize: 13 * panel.u
            font.bold: choice.chosen
        }
        MouseArea { id: area; anchors.fill: parent; onClicked: choice.tapped() }
    }

    Rectangle {
        id: card
        width: parent.width
        height: column.implicitHeight + 28 * panel.u
        radius: 16 * panel.u
        color: "#b3081f18"
        border.color: "#2f8f68"
        border.width: Math.max(1, panel.u)

        ColumnLayout {
            id: column
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 14 * panel.u
            spacing: 10 * panel.u

            Text {
                Layout.alignment: Qt.AlignHCenter
                text: L10n.text("shell.quick.title", L10n.revision)
                color: "#ffffff"
                font.pixelSize: 17 * panel.u
                font.bold: true
            }

            RowLayout {
                spacing: 8 * panel.u
                Choice {
                    objectName: "quickPlayComputer"
                    label: L10n.text("shell.quick.computer", L10n.revision)
                    chosen: panel.quickPlay.computer
                    onTapped: panel.quickPlay.computer = true
                }
                Choice {
                    objectName: "quickPlayLocal"
                    label: L10n.text("shell.quick.pass", L10n.revision)
                    chosen: !panel.quickPlay.computer
                    onTapped: panel.quickPlay.computer = false
                }
            }

            RowLayout {
                spacing: 8 * panel.u
                Repeater {
                    model: panel.quickPlay.playerChoices
                    Choice {
                        required property int modelData
                        objectName: "quickPlayPlayers" + modelData
                        label: L10n.text("shell.quick.players", L10n.revision).arg(modelData)
                        chosen: panel.quickPlay.players === modelData
                        onTapped: panel.quickPlay.players = modelData
                    }
                }
            }

            RowLayout {
                visible: panel.quickPlay.colorChoosable
                Layout.alignment: Qt.AlignHCenter
                spacing: 14 * panel.u
                Text {
                    text: L10n.text("shell.quick.colour", L10n.revision)
                    color: "#cfe8dc"
                    font.pixelSize: 13 * panel.u
                }
                Repeater {
                    model: panel.quickPlay.colorChoices
                    Rectangle {
                        required property string modelData
                        objectName: "quickPlayColor_" + modelData
                        readonly property bool chosen: panel.quickPlay.color === modelData
                        Layout.preferredWidth: 28 * panel.u
                        Layout.preferredHeight: 28 * panel.u
                        radius: width / 2
                        color: panel.swatches[modelData]
                        border.color: chosen ? "#ffffff" : "#66000000"
                        border.width: (chosen ? 3 : 1) * panel.u
                        scale: chosen ? 1.15 : 1
                        MouseArea { anchors.fill: parent; onClicked: panel.quickPlay.color = parent.modelData }
                    }
                }
            }

            Rectangle {
                objectName: "quickPlayButton"
                Layout.fillWidth: true
                Layout.preferredHeight: 46 * panel.u
                Layout.topMargin: 4 * panel.u
                radius: height / 2
                // A solid fill with a soft highlight: the software renderer leaves the top
                // corners of a rounded gradient unpainted.
                color: playArea.pressed ? "#e0a800" : "#f6c400"
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.top: parent.top
                    anchors.margins: 3 * panel.u
                    height: parent.height * 0.45
                    radius: height / 2
                    color: "#40ffffff"
                }
                border.color: "#fff3a6"
                Text {
                    anchors.centerIn: parent
                    text: L10n.text("shell.quick.play", L10n.revision)
                    color: "#1b1b1b"
                    font.pixelSize: 18 * panel.u
                    font.bold: true
                }
                MouseArea { id: playArea; anchors.fill: parent; onClicked: panel.quickPlay.play() }
            }

            Text {
                objectName: "developerMenuLink"
                visible: panel.developerMenu !== null
                Layout.alignment: Qt.AlignHCenter
                text: L10n.text("shell.quick.developer", L10n.revision)
                color: "#9fd9bd"
                font.pixelSize: 12 * panel.u
                font.underline: true
                MouseArea {
                    anchors.fill: parent
                    anchors.margins: -8 * panel.u
                    onClicked: panel.developerMenu.open = true
                }
            }
        }
    }
}
