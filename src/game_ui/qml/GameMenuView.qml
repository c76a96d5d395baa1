import QtQuick
import Ludo.Game

// The game menu, bound to the GameMenuController: close, settings, game rules and exit. A tap
// beside the menu closes it, like the close button.
Item {
    id: view
    property var menu: null
    property real u: 1

    objectName: "gameMenu"
    visible: menu !== null && menu.visible

    Rectangle {
        anchors.fill: parent
        color: "#000000"
        opacity: 0.45
        MouseArea { anchors.fill: parent; onClicked: view.menu.close() }
    }
    Rectangle {
        id: panel
        x: 10 * view.u
        y: 56 * view.u
        width: 210 * view.u
        height: items.implicitHeight + 20 * view.u
        radius: 18 * view.u
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#1c7a5c" }
            GradientStop { position: 1.0; color: "#0c3b2d" }
        }
        border.color: "#f4d36b"
        border.width: 2 * view.u
        MouseArea { anchors.fill: parent } // taps on the panel stay on it
        Column {
            id: items
            anchors.centerIn: parent
            width: parent.width - 20 * view.u
            spacing: 6 * view.u
            Repeater {
                model: view.menu ? view.menu.rows : null
                delegate: Rectangle {
                    id: row
                    required property string kind
                    required property string label
                    required property color iconColor
                    objectName: "menu_" + kind
                    width: items.width
                    height: 44 * view.u
                    radius: 12 * view.u
                    color: rowArea.pressed ? Qt.rgba(1, 1, 1, 0.22) : Qt.rgba(1, 1, 1, 0.08)
                    MenuIcon {
                        x: 12 * view.u
                        anchors.verticalCenter: parent.verticalCenter
                        width: 22 * view.u
                        height: width
                        kind: row.kind
                        color: row.iconColor
                    }
                    Text {
                        x: 48 * view.u
                        anchors.verticalCenter: parent.verticalCenter
                        text: L10n.localize(row.label, L10n.revision)
                        color: "#ffffff"
                        font.pixelSize: 16 * view.u
                        font.bold: true
                    }
                    MouseArea {
                        id: rowArea
                        anchors.fill: parent
                        onClicked: view.menu.choose(row.kind)
                    }
                }
            }
        }
    }
}
