import QtQuick

// The player's picture: a built-in avatar of ours (a figure on one of eight colours), or a picture
// from the network through the picture cache.
Item {
    id: avatar
    property real u: 1
    property bool builtIn: true
    property int index: 0
    property string url
    property QtObject images: null
    readonly property var colours: ["#e53935", "#43a047", "#1e88e5", "#fbc02d", "#8e24aa", "#00897b", "#f4511e", "#3949ab"]

    function load() {
        if (!builtIn && url.length > 0 && images)
            images.GetImageFromURL(url, picture);
    }
    onUrlChanged: load()
    onBuiltInChanged: load()
    Component.onCompleted: load()

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: avatar.colours[Math.abs(avatar.index) % avatar.colours.length]
        border.color: "#f6c400"
        border.width: Math.max(2, 2.5 * avatar.u)
        LobbyGlyph {
            objectName: "builtInAvatar"
            visible: avatar.builtIn
            anchors.fill: parent
            anchors.margins: parent.width * 0.16
            kind: "person"
        }
        Image {
            id: picture
            objectName: "avatarPicture"
            visible: !avatar.builtIn
            anchors.fill: parent
            anchors.margins: parent.width * 0.12
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
        }
    }
}
