import QtQuick
import Ludo.Info

InfoFrame {
    id: view
    objectName: "bannerView"
    property QtObject images
    cardHeight: 300 * unit
    onCloseClicked: dialog.close()

    Repeater {
        model: view.dialog ? view.dialog.pages : []
        delegate: Item {
            id: page
            required property var modelData
            required property int index
            anchors.fill: parent
            visible: view.dialog && view.dialog.currentPage === index
            Text {
                id: pageTitle
                anchors.horizontalCenter: parent.horizontalCenter
                text: L10n.localize("Page %1", L10n.revision).arg(page.index + 1)
                textFormat: Text.PlainText
                color: "#fff3b0"
                font.pixelSize: 13 * view.unit
            }
            Rectangle {
                id: pictureFrame
                anchors.top: pageTitle.bottom
                anchors.topMargin: 8 * view.unit
                width: parent.width
                height: width * 0.4
                radius: 10 * view.unit
                color: "#0a3324"
                border.color: "#4fb58a"
                Image {
                    id: picture
                    anchors.fill: parent
                    anchors.margins: 3 * view.unit
                    fillMode: Image.PreserveAspectCrop
                    onStatusChanged: if (status === Image.Ready) view.dialog.pictureLoaded(page.index)
                    Component.onCompleted: {
                        if (view.images && page.modelData.picture !== "")
                            view.images.GetImageFromURL(page.modelData.picture, picture)
                    }
                }
                Text {
                    anchors.centerIn: parent
                    visible: page.modelData.loading
                    text: L10n.text("info.loading", L10n.revision)
                    textFormat: Text.PlainText
                    color: "#ffffff"
                    font.pixelSize: 14 * view.unit
                }
                MouseArea { anchors.fill: parent; onClicked: view.dialog.tapPicture(page.index) }
            }
            Row {
                anchors.top: pictureFrame.bottom
                anchors.topMargin: 14 * view.unit
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8 * view.unit
                Repeater {
                    model: view.dialog ? view.dialog.pages.length : 0
                    Rectangle {
                        required property int index
                        width: 10 * view.unit; height: width; radius: width / 2
                        color: index === view.dialog.currentPage ? "#ffd23f" : "#4fb58a"
                    }
                }
            }
        }
    }
}
