import QtQuick

// A player's picture on a leaderboard row: the server's picture when there is one, else a
// built-in avatar of ours (a coloured disc with a pawn, its colour chosen by the avatar's name),
// else the default pawn.
Item {
    id: avatar
    property string builtIn
    property string picture
    property QtObject images
    property real unit: 1
    readonly property var colours: ["#e53935", "#43a047", "#fdd835", "#1e88e5", "#8e24aa", "#fb8c00"]
    readonly property color ground: {
        if (builtIn === "")
            return "#607d8b"
        let sum = 0
        for (let i = 0; i < builtIn.length; ++i)
            sum += builtIn.charCodeAt(i)
        return colours[sum % colours.length]
    }

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: avatar.ground
        border.color: "#ffffff"
        border.width: 2 * avatar.unit
    }
    // The pawn: a head over a body.
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height * 0.18
        width: parent.width * 0.3; height: width; radius: width / 2
        color: "#ffffff"
        opacity: 0.9
    }
    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height * 0.48
        width: parent.width * 0.5; height: parent.height * 0.3; radius: width / 3
        color: "#ffffff"
        opacity: 0.9
    }
    Image {
        id: remote
        anchors.fill: parent
        anchors.margins: 2 * avatar.unit
        visible: status === Image.Ready
        fillMode: Image.PreserveAspectCrop
        Component.onCompleted: {
            if (avatar.images && avatar.picture !== "")
                avatar.images.GetImageFromURL(avatar.picture, remote)
        }
    }
}
