import QtQuick

// Placeholder of the sign in screen.
Item {
    SceneBackground { anchors.fill: parent }
    Text {
        anchors.centerIn: parent
        text: qsTr("Sign in")
        color: "#ffffff"
        font.pixelSize: 28
        font.bold: true
    }
}
