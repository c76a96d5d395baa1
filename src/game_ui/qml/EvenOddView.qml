import QtQuick
import Ludo.Game

// The even/odd power-up, bound to an EvenOddController: the two toggles, the chances left and the
// buy button, with the shop question before a purchase.
Item {
    id: view
    property var evenOdd: null
    property real u: 1

    objectName: "evenOdd"
    visible: evenOdd !== null && evenOdd.visible
    width: 76 * u
    height: 92 * u

    component Toggle: Rectangle {
        id: toggle
        property string label: ""
        property bool on: false
        property bool enabled: false
        signal toggled(bool on)
        width: 72 * view.u
        height: 24 * view.u
        radius: height / 2
        readonly property var swatch: !toggle.enabled ? TextPalette.disabledButton
                                     : toggle.on ? TextPalette.blueButton : TextPalette.toggleOff
        color: swatch.top
        border.color: toggle.on ? "#ffffff" : Qt.rgba(1, 1, 1, 0.35)
        border.width: (toggle.on ? 2 : 1) * view.u
        Rectangle {
            // The switch knob: right when on.
            width: parent.height - 8 * view.u
            height: width
            radius: width / 2
            anchors.verticalCenter: parent.verticalCenter
            x: toggle.on ? parent.width - width - 4 * view.u : 4 * view.u
            color: toggle.on ? "#ffffff" : Qt.rgba(1, 1, 1, 0.55)
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            x: toggle.on ? 8 * view.u : parent.width - width - 8 * view.u
            text: toggle.label
            color: toggle.swatch.ink
            font.pixelSize: 11 * view.u
            font.bold: true
        }
        MouseArea { anchors.fill: parent; onClicked: toggle.toggled(!toggle.on) }
    }

    OnlinePanelCard {
        anchors.fill: parent
        u: view.u
        radius: 12 * view.u
    }
    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 4 * view.u
        spacing: 3 * view.u
        Toggle {
            objectName: "evenToggle"
            label: qsTr("EVEN")
            on: view.evenOdd !== null && view.evenOdd.even
            enabled: view.evenOdd !== null && view.evenOdd.togglesEnabled
            onToggled: (on) => view.evenOdd.setEven(on)
        }
        Toggle {
            objectName: "oddToggle"
            label: qsTr("ODD")
            on: view.evenOdd !== null && view.evenOdd.odd
            enabled: view.evenOdd !== null && view.evenOdd.togglesEnabled
            onToggled: (on) => view.evenOdd.setOdd(on)
        }
        Rectangle {
            objectName: "evenOddBuy"
            width: 72 * view.u
            height: 32 * view.u
            radius: 8 * view.u
            readonly property var swatch: view.evenOdd && view.evenOdd.buyEnabled ? TextPalette.prize : TextPalette.disabledButton
            color: swatch.top
            Text {
                anchors.centerIn: parent
                text: view.evenOdd ? view.evenOdd.countText : ""
                color: parent.swatch.ink
                font.pixelSize: 12 * view.u
                font.bold: true
            }
            MouseArea { anchors.fill: parent; onClicked: view.evenOdd.tapBuy() }
        }
    }
}
