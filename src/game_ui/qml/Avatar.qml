import QtQuick

// A player's picture: a loaded image when the address is one we can show, otherwise our own
// default avatar (a coloured disc with the initials, or a pawn when there is no name).
Item {
    id: avatar
    property string source: ""
    property string name: ""
    property color ringColor: "#ffffff"

    readonly property bool loadable: /^(https?|file|qrc|image):/.test(source)
    readonly property string initials: {
        const words = name.trim().split(/\s+/).filter(w => w.length > 0);
        if (words.length === 0)
            return "";
        if (words.length === 1) {
            // "Player3" reads as P3, so numbered default names stay apart.
            const numbered = words[0].match(/^(\D)\D*(\d{1,2})$/);
            return (numbered ? numbered[1] + numbered[2] : words[0][0]).toUpperCase();
        }
        return (words[0][0] + words[1][0]).toUpperCase();
    }
    // A stable background per picture name, so built-in pictures differ from each other.
    readonly property color background: {
        const key = source + name;
        let h = 0;
        for (let i = 0; i < key.length; ++i)
            h = (h * 31 + key.charCodeAt(i)) % 360;
        return Qt.hsla(h / 360, 0.45, 0.42, 1);
    }

    Rectangle {
        id: disc
        anchors.fill: parent
        radius: width / 2
        color: avatar.ringColor
        Rectangle {
            anchors.fill: parent
            anchors.margins: Math.max(2, parent.width * 0.07)
            radius: width / 2
            gradient: Gradient {
                GradientStop { position: 0.0; color: Qt.lighter(avatar.background, 1.35) }
                GradientStop { position: 1.0; color: Qt.darker(avatar.background, 1.25) }
            }
            clip: true
            Text {
                visible: avatar.initials.length > 0 && !picture.visible
                anchors.centerIn: parent
                text: avatar.initials
                textFormat: Text.PlainText
                color: "#ffffff"
                font.pixelSize: parent.height * 0.4
                font.bold: true
                style: Text.Raised
                styleColor: Qt.rgba(0, 0, 0, 0.3)
            }
            PawnFigure {
                visible: avatar.initials.length === 0 && !picture.visible
                anchors.centerIn: parent
                width: parent.width * 0.5
                height: width * 1.3
                tint: "#f2f2f2"
            }
            Image {
                id: picture
                anchors.fill: parent
                source: avatar.loadable ? avatar.source : ""
                fillMode: Image.PreserveAspectCrop
                visible: status === Image.Ready
                asynchronous: true
                sourceSize.width: width * 2
                sourceSize.height: height * 2
            }
        }
    }
}
