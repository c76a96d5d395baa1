import QtQuick
import Ludo.Info

// The web page panel: the page itself is in the system browser.
InfoFrame {
    id: view
    objectName: "browserView"
    cardHeight: 300 * unit
    onCloseClicked: dialog.close()

    Column {
        width: parent.width
        spacing: 14 * view.unit
        Rectangle {
            width: parent.width
            height: 150 * view.unit
            radius: 12 * view.unit
            color: "#0a3324"
            border.color: "#4fb58a"
            // A page with a globe: our own drawing of "the page is open elsewhere".
            Rectangle {
                id: globe
                anchors.horizontalCenter: parent.horizontalCenter
                y: 16 * view.unit
                width: 56 * view.unit; height: width; radius: width / 2
                color: "#1e88e5"
                border.color: "#ffffff"; border.width: 2 * view.unit
                Rectangle { anchors.centerIn: parent; width: parent.width * 0.45; height: parent.height; radius: width / 2; color: "transparent"; border.color: "#ffffff"; border.width: 2 * view.unit }
                Rectangle { anchors.centerIn: parent; width: parent.width; height: 2 * view.unit; color: "#ffffff" }
            }
            Text {
                anchors.top: globe.bottom
                anchors.topMargin: 10 * view.unit
                width: parent.width - 20 * view.unit
                anchors.horizontalCenter: parent.horizontalCenter
                text: view.dialog && view.dialog.refused ? L10n.text("info.browser.refused", L10n.revision)
                                                         : L10n.text("info.browser.opened", L10n.revision)
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: "#ffffff"
                font.pixelSize: 14 * view.unit
            }
        }
        Text {
            objectName: "address"
            width: parent.width
            text: view.dialog ? view.dialog.address : ""
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            horizontalAlignment: Text.AlignHCenter
            color: "#c8e6c9"
            font.pixelSize: 12 * view.unit
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12 * view.unit
            InfoButton {
                unit: view.unit
                visible: view.dialog !== null && !view.dialog.refused
                label: L10n.text("info.browser.again", L10n.revision)
                onTapped: view.dialog.openAgain()
            }
            InfoButton {
                unit: view.unit
                selected: true
                label: L10n.text("info.close", L10n.revision)
                onTapped: view.dialog.close()
            }
        }
    }
}
