import QtQuick

// A rounded button of the sign-in screens; taps go out through `clicked`.
Rectangle {
    id: button
    property string text
    property real u: 1
    property bool enabled: true
    property color face: "#f4d000"
    property color ink: "#3a2500"
    signal clicked()

    implicitWidth: 140 * u
    implicitHeight: 40 * u
    radius: height / 2
    color: enabled ? (mouse.pressed ? Qt.darker(face, 1.2) : face) : "#7d8c86"
    border.color: Qt.lighter(color, 1.3)
    border.width: 1.5 * u
    Text {
        anchors.centerIn: parent
        // A longer word (another language) is drawn smaller rather than out of the button.
        width: Math.min(implicitWidth, parent.width - 16 * button.u)
        horizontalAlignment: Text.AlignHCenter
        fontSizeMode: Text.HorizontalFit
        minimumPixelSize: 9 * button.u
        text: button.text
        textFormat: Text.PlainText
        color: button.enabled ? button.ink : "#dfe6e3"
        font.pixelSize: 15 * button.u
        font.bold: true
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        enabled: button.enabled
        onClicked: button.clicked()
    }
}
