import QtQuick

// "Your turn" badge under the local seat.
Rectangle {
    id: badge
    property real u: 1
    width: turnText.implicitWidth + 32 * u
    height: 30 * u
    radius: height / 2
    gradient: Gradient {
        GradientStop { position: 0.0; color: "#ffe27a" }
        GradientStop { position: 1.0; color: "#f0a800" }
    }
    border.color: "#ffffff"
    border.width: 2 * u
    Text {
        id: turnText
        anchors.centerIn: parent
        text: qsTr("Your Turn")
        color: "#4a2c00"
        font.pixelSize: 14 * badge.u
        font.bold: true
    }
    SequentialAnimation on scale {
        running: badge.visible
        loops: Animation.Infinite
        NumberAnimation { from: 1; to: 1.08; duration: 450; easing.type: Easing.InOutSine }
        NumberAnimation { from: 1.08; to: 1; duration: 450; easing.type: Easing.InOutSine }
    }
}
