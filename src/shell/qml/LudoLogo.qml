import QtQuick
import Ludo.Feedback

// Our logo: the four colour corners of the board around the name.
Item {
    id: logo
    width: 200
    height: 200
    // Drawn for 200 x 200 and kept in proportion at whatever size it is given.
    readonly property real k: width / 200
    Grid {
        anchors.centerIn: parent
        columns: 2
        spacing: 6 * logo.k
        Repeater {
            model: ["#BC1419", "#039543", "#0F95E4", "#F4D000"]
            Rectangle {
                width: logo.width * 0.36
                height: width
                radius: width * 0.22
                color: modelData
                border.color: Qt.lighter(modelData, 1.4)
                border.width: 3 * logo.k
                Rectangle {
                    anchors.centerIn: parent
                    width: parent.width * 0.42
                    height: width
                    radius: width / 2
                    color: "#ffffff"
                    opacity: 0.9
                    Rectangle {
                        anchors.centerIn: parent
                        width: parent.width * 0.55
                        height: width
                        radius: width / 2
                        color: modelData
                    }
                }
            }
        }
    }
    Rectangle {
        anchors.centerIn: parent
        width: logo.width * 0.62
        height: logo.height * 0.24
        radius: height / 2
        color: "#102a22"
        border.color: "#f4d000"
        border.width: 2 * logo.k
        Text {
            anchors.centerIn: parent
            text: L10n.text("shell.logo", L10n.revision)
            color: "#ffffff"
            font.pixelSize: parent.height * 0.62
            font.bold: true
            font.letterSpacing: 4 * logo.k
        }
    }
}
