import QtQuick

// The start-up screen.
Item {
    SceneBackground { anchors.fill: parent }
    LudoLogo {
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height * 0.26
        width: 220
        height: 220
    }
    Text {
        objectName: "connectionText"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 48
        text: App.connectionStatus
        textFormat: Text.PlainText
        color: "#f4d000"
        font.pixelSize: 13
    }
    Text {
        objectName: "versionText"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        text: App.application.appVersion
        color: "#cfe8dc"
        font.pixelSize: 14
    }
}
