import QtQuick
import Ludo.Game

// A seat's die, bound to its DiceController: the face it shows, the roll frames and the roll scale.
// A tap goes to the controller; it decides whether anything happens.
Item {
    id: view
    property var dice: null

    readonly property bool rolling: dice !== null && dice.rolling

    objectName: "dice"
    width: 40
    height: 40

    // A glow while the die waits for a tap (visual only).
    Rectangle {
        id: glow
        anchors.centerIn: parent
        width: parent.width * 1.32
        height: width
        radius: width * 0.28
        color: "#fff3b0"
        visible: view.dice !== null && view.dice.interactable
        opacity: breath.value
        DecorativeLoop {
            id: breath
            running: glow.visible
            from: 0.25
            to: 0.85
            duration: 600
            easing: Easing.InOutSine
        }
    }
    Rectangle {
        // Drop shadow.
        x: parent.width * 0.06
        y: parent.height * 0.1
        width: parent.width
        height: parent.height
        radius: width * 0.2
        color: "#000000"
        opacity: 0.3
        scale: face.scale
        rotation: face.rotation
    }
    DiceFace {
        id: face
        objectName: "diceFace"
        width: parent.width
        height: parent.height
        value: view.dice ? view.dice.shownFace : 0
        scale: view.dice ? view.dice.scale : 1
        rotation: view.dice ? view.dice.rollTilt : 0
    }
    MouseArea {
        anchors.fill: parent
        anchors.margins: -parent.width * 0.15
        enabled: view.dice !== null && view.dice.interactable
        onClicked: view.dice.tap()
    }
}
