import QtQuick
import Ludo.Feedback

// The labelled placeholder of every screen the lobby opens through the screen router whose feature
// is still to come (with a quick tournament entry for the tournaments).
Item {
    id: host
    property QtObject router: null
    property QtObject developerMenu: null
    property real u: 1
    visible: router !== null && router.placeholderVisible

    Rectangle {
        anchors.fill: parent
        color: "#b3000000"
        MouseArea { anchors.fill: parent } // the placeholder closes by its button only
    }

    component DialogButton: Rectangle {
        id: button
        property string label
        property color face: "#1d5c44"
        property color ink: "white"
        signal tapped()
        width: 250 * host.u
        height: 42 * host.u
        radius: height / 2
        color: area.pressed ? Qt.darker(face, 1.2) : face
        border.color: "#8fe0b8"
        border.width: Math.max(1, host.u)
        Text {
            anchors.centerIn: parent
            text: button.label
            color: button.ink
            font.pixelSize: 15 * host.u
            font.bold: true
        }
        MouseArea { id: area; anchors.fill: parent; onClicked: button.tapped() }
    }

    Rectangle {
        id: card
        objectName: "screenPlaceholder"
        visible: host.router !== null && host.router.placeholderVisible
        anchors.centerIn: parent
        width: 300 * host.u
        height: column.implicitHeight + 36 * host.u
        radius: 18 * host.u
        color: "#0b3d2e"
        border.color: "#f6c400"
        border.width: Math.max(2, 2 * host.u)
        // The ribbon that says what this is.
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.verticalCenter: parent.top
            width: ribbon.implicitWidth + 28 * host.u
            height: 26 * host.u
            radius: height / 2
            color: "#f6c400"
            Text {
                id: ribbon
                anchors.centerIn: parent
                text: L10n.text("lobby.placeholder.ribbon", L10n.revision)
                color: "#1b1b1b"
                font.pixelSize: 12 * host.u
                font.bold: true
            }
        }
        Column {
            id: column
            anchors.top: parent.top
            anchors.topMargin: 26 * host.u
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 36 * host.u
            spacing: 12 * host.u
            Text {
                objectName: "screenPlaceholderTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: host.router ? L10n.text(host.router.placeholderTitle, L10n.revision) : ""
                color: "white"
                font.pixelSize: 21 * host.u
                font.bold: true
                wrapMode: Text.Wrap
            }
            Text {
                objectName: "screenPlaceholderText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: L10n.text("lobby.placeholder.text", L10n.revision)
                color: "#cfe9dc"
                font.pixelSize: 14 * host.u
                wrapMode: Text.Wrap
            }
            DialogButton {
                objectName: "placeholderJoinTournament"
                visible: host.router !== null && host.router.placeholderScreen === "tournaments"
                anchors.horizontalCenter: parent.horizontalCenter
                face: "#f6c400"
                ink: "#1b1b1b"
                label: L10n.text("lobby.placeholder.join_tournament", L10n.revision)
                onTapped: host.router.joinTournament()
            }
            DialogButton {
                objectName: "placeholderClose"
                anchors.horizontalCenter: parent.horizontalCenter
                face: "#bc1419"
                label: L10n.text("lobby.placeholder.close", L10n.revision)
                onTapped: host.router.closePlaceholder()
            }
        }
    }
}
