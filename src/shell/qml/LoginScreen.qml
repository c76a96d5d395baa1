import QtQuick

// Placeholder of the sign in screen.
Item {
    id: screen
    readonly property real u: width / 360

    SceneBackground { anchors.fill: parent }
    Text {
        anchors.centerIn: parent
        text: qsTr("Sign in")
        color: "#ffffff"
        font.pixelSize: 28 * screen.u
        font.bold: true
    }
}
