import QtQuick

// A player's picture, bound to an Avatar component: the loaded image when the component lets it
// load, otherwise our own default avatar (a disc in the seat's colour with the initials, or a pawn
// when there is no name).
Item {
    id: view
    property var avatar: null // the Avatar component
    property color ringColor: "#ffffff"

    readonly property string initials: avatar ? avatar.initials : ""
    readonly property color background: avatar ? avatar.background : "transparent"
    readonly property color ink: avatar ? avatar.ink : "#ffffff"

    Rectangle {
        id: disc
        anchors.fill: parent
        radius: width / 2
        color: view.ringColor
        Rectangle {
            anchors.fill: parent
            anchors.margins: Math.max(2, parent.width * 0.07)
            radius: width / 2
            // Flat: the initials' contrast with the disc is the palette's.
            color: view.background
            clip: true
            Text {
                objectName: "avatarInitials"
                visible: view.initials.length > 0 && !picture.visible
                anchors.centerIn: parent
                text: view.initials
                textFormat: Text.PlainText
                color: view.ink
                font.pixelSize: parent.height * 0.4
                font.bold: true
            }
            PawnFigure {
                visible: view.initials.length === 0 && !picture.visible
                anchors.centerIn: parent
                width: parent.width * 0.5
                height: width * 1.3
                tint: "#f2f2f2"
            }
            Image {
                id: picture
                anchors.fill: parent
                source: view.avatar ? view.avatar.picture : ""
                fillMode: Image.PreserveAspectCrop
                visible: status === Image.Ready
                asynchronous: true
                sourceSize.width: width * 2
                sourceSize.height: height * 2
            }
        }
    }
}
