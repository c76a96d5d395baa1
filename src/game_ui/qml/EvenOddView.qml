import QtQuick
import Ludo.Game

// The even/odd power-up, bound to an EvenOddController: the two toggles on the left and the
// chances left (the buy button) on the right of the row under the local seat, leaving its middle
// to the "Your Turn" badge.
Item {
    id: view
    property var evenOdd: null
    property real u: 1

    objectName: "evenOdd"
    visible: evenOdd !== null && evenOdd.visible
    width: 344 * u
    height: 30 * u

    component Toggle: Rectangle {
        id: toggle
        property string label: ""
        property bool on: false
        property bool enabled: false
        signal toggled(bool on)
        width: 56 * view.u
        height: 28 * view.u
        radius: height / 2
        readonly property var swatch: !toggle.enabled ? TextPalette.disabledButton
                                     : toggle.on ? TextPalette.blueButton : TextPalette.toggleOff
        color: swatch.top
        border.color: toggle.on ? "#ffffff" : Qt.rgba(1, 1, 1, 0.35)
        border.width: (toggle.on ? 2 : 1) * view.u
        // A lamp that is lit while the toggle is on.
        Rectangle {
            x: 6 * view.u
            anchors.verticalCenter: parent.verticalCenter
            width: 7 * view.u
            height: width
            radius: width / 2
            color: toggle.on ? "#ffffff" : Qt.rgba(1, 1, 1, 0.35)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.horizontalCenterOffset: 4 * view.u
            text: toggle.label
            color: toggle.swatch.ink
            font.pixelSize: 11 * view.u
            font.bold: true
        }
        MouseArea { anchors.fill: parent; onClicked: toggle.toggled(!toggle.on) }
    }

    Row {
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4 * view.u
        Toggle {
            objectName: "evenToggle"
            label: L10n.text("table.even", L10n.revision)
            on: view.evenOdd !== null && view.evenOdd.even
            enabled: view.evenOdd !== null && view.evenOdd.togglesEnabled
            onToggled: (on) => view.evenOdd.setEven(on)
        }
        Toggle {
            objectName: "oddToggle"
            label: L10n.text("table.odd", L10n.revision)
            on: view.evenOdd !== null && view.evenOdd.odd
            enabled: view.evenOdd !== null && view.evenOdd.togglesEnabled
            onToggled: (on) => view.evenOdd.setOdd(on)
        }
    }
    Rectangle {
        objectName: "evenOddBuy"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 104 * view.u
        height: 28 * view.u
        radius: height / 2
        readonly property var swatch: view.evenOdd && view.evenOdd.buyEnabled ? TextPalette.prize : TextPalette.disabledButton
        color: swatch.top
        border.color: Qt.rgba(1, 1, 1, 0.5)
        border.width: 1 * view.u
        Row {
            anchors.centerIn: parent
            spacing: 5 * view.u
            // The power-up's mark: a die face split in even and odd halves.
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 16 * view.u
                height: width
                radius: 4 * view.u
                color: "#ffffff"
                Rectangle { x: 3 * view.u; y: 3 * view.u; width: 4 * view.u; height: width; radius: width / 2; color: "#1f6fc5" }
                Rectangle { x: 9 * view.u; y: 9 * view.u; width: 4 * view.u; height: width; radius: width / 2; color: "#d32f2f" }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: view.evenOdd ? view.evenOdd.countText : ""
                color: parent.parent.swatch.ink
                font.pixelSize: 12 * view.u
                font.bold: true
            }
        }
        MouseArea { anchors.fill: parent; onClicked: view.evenOdd.tapBuy() }
    }
}
