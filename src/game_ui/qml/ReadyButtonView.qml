import QtQuick
import Ludo.Game

// The ready button of a full private table, bound to a ReadyButtonController: it pulses until the
// player is ready (a decorative loop), then offers to cancel.
Item {
    id: view
    property var button: null
    property real u: 1

    objectName: "readyButton"
    visible: button !== null && button.visible
    width: 230 * u
    height: 50 * u

    DecorativeLoop {
        id: pulse
        running: view.visible && view.button !== null && view.button.pulsing
        from: 1
        to: 1.07
        duration: 500
    }

    GameButton {
        anchors.fill: parent
        u: view.u
        scale: pulse.running ? pulse.value : 1
        text: view.button ? L10n.localize(view.button.text, L10n.revision) : ""
        swatch: view.button && view.button.ready ? TextPalette.safeChoice : TextPalette.greenButton
        onClicked: view.button.tap()
        // The mark of the state: a play triangle to get ready, a cross to cancel.
        Item {
            anchors.left: parent.left
            anchors.leftMargin: 14 * view.u
            anchors.verticalCenter: parent.verticalCenter
            anchors.verticalCenterOffset: -1.5 * view.u
            width: 16 * view.u
            height: width
            Canvas {
                anchors.fill: parent
                readonly property bool ready: view.button !== null && view.button.ready
                onReadyChanged: requestPaint()
                onPaint: {
                    const ctx = getContext("2d");
                    ctx.reset();
                    ctx.fillStyle = ready ? "#3a2500" : "#ffffff";
                    ctx.strokeStyle = ctx.fillStyle;
                    ctx.lineWidth = width * 0.2;
                    ctx.lineCap = "round";
                    if (ready) {
                        ctx.beginPath();
                        ctx.moveTo(width * 0.2, height * 0.2); ctx.lineTo(width * 0.8, height * 0.8);
                        ctx.moveTo(width * 0.8, height * 0.2); ctx.lineTo(width * 0.2, height * 0.8);
                        ctx.stroke();
                    } else {
                        ctx.beginPath();
                        ctx.moveTo(width * 0.2, height * 0.1); ctx.lineTo(width * 0.9, height * 0.5);
                        ctx.lineTo(width * 0.2, height * 0.9); ctx.closePath();
                        ctx.fill();
                    }
                }
            }
        }
    }
}
