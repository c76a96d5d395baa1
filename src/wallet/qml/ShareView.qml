import QtQuick
import Ludo.Wallet

// The desktop's share sheet: what a phone would hand to another application, shown to be taken
// from here. Everything it shows came from elsewhere, so every text is plain.
Item {
    id: view
    objectName: "shareView"
    property QtObject sheet
    property real unit: 1
    readonly property QtObject panel: sheet ? sheet.panel : null

    visible: panel !== null && panel.visible
    z: panel ? panel.z : 0

    Rectangle {
        anchors.fill: parent
        color: "#000000"
        opacity: 0.6 * (view.panel ? view.panel.imageOpacity : 1)
    }
    MouseArea { anchors.fill: parent }

    component FieldLabel: Text {
        textFormat: Text.PlainText
        color: "#ffd23f"
        font.pixelSize: 12 * view.unit
        font.bold: true
    }
    component FieldBox: Rectangle {
        radius: 10 * view.unit
        color: "#0a2e21"
        border.color: "#4fb58a"
        border.width: 1.5 * view.unit
    }

    Item {
        id: card
        objectName: "card"
        width: Math.min(view.width - 28 * view.unit, 330 * view.unit)
        // As tall as its fields and buttons, at most the screen.
        height: Math.min(view.height - 90 * view.unit, fields.height + 172 * view.unit)
        anchors.centerIn: parent
        anchors.verticalCenterOffset: 10 * view.unit
        scale: view.panel ? view.panel.scale : 1

        Rectangle {
            anchors.fill: parent
            opacity: view.panel ? view.panel.imageOpacity : 1
            radius: 20 * view.unit
            border.color: "#f4d000"
            border.width: 3 * view.unit
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#25825f" }
                GradientStop { position: 0.5; color: "#14583f" }
                GradientStop { position: 1.0; color: "#0c3a2a" }
            }
        }
        Rectangle {
            id: ribbon
            anchors.horizontalCenter: parent.horizontalCenter
            y: -18 * view.unit
            width: Math.min(parent.width * 0.8, titleText.implicitWidth + 56 * view.unit)
            height: 40 * view.unit
            radius: height / 2
            border.color: "#fff3b0"
            border.width: 2 * view.unit
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#ffd23f" }
                GradientStop { position: 1.0; color: "#d98c00" }
            }
            Text {
                id: titleText
                objectName: "title"
                anchors.centerIn: parent
                text: L10n.text("wallet.share.title", L10n.revision)
                textFormat: Text.PlainText
                color: "#3a2500"
                font.pixelSize: 18 * view.unit
                font.bold: true
            }
        }

        Column {
            id: fields
            anchors.top: ribbon.bottom
            anchors.topMargin: 14 * view.unit
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 16 * view.unit
            spacing: 6 * view.unit

            FieldLabel { text: L10n.text("wallet.share.subject", L10n.revision) }
            FieldBox {
                width: parent.width
                height: subjectText.implicitHeight + 16 * view.unit
                Text {
                    id: subjectText
                    objectName: "subject"
                    anchors.fill: parent
                    anchors.margins: 8 * view.unit
                    text: view.sheet ? view.sheet.subject : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: "#ffffff"
                    font.pixelSize: 14 * view.unit
                    font.bold: true
                }
            }
            FieldLabel { text: L10n.text("wallet.share.text", L10n.revision) }
            FieldBox {
                width: parent.width
                height: Math.min(shareText.implicitHeight + 16 * view.unit, 110 * view.unit)
                clip: true
                Text {
                    id: shareText
                    objectName: "text"
                    x: 8 * view.unit
                    y: 8 * view.unit
                    width: parent.width - 16 * view.unit
                    text: view.sheet ? view.sheet.text : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: "#ffffff"
                    font.pixelSize: 13 * view.unit
                    lineHeight: 1.15
                }
            }
            FieldLabel { text: L10n.text("wallet.share.attachment", L10n.revision) }
            FieldBox {
                width: parent.width
                height: 92 * view.unit
                Rectangle {
                    id: preview
                    x: 8 * view.unit
                    anchors.verticalCenter: parent.verticalCenter
                    width: 76 * view.unit
                    height: width
                    radius: 12 * view.unit
                    color: "#06231a"
                    Image {
                        objectName: "preview"
                        anchors.fill: parent
                        anchors.margins: 4 * view.unit
                        source: view.sheet ? view.sheet.fileUrl : ""
                        fillMode: Image.PreserveAspectFit
                        sourceSize.width: 256
                        sourceSize.height: 256
                        cache: false
                    }
                }
                Text {
                    anchors.left: preview.right
                    anchors.leftMargin: 12 * view.unit
                    anchors.right: parent.right
                    anchors.rightMargin: 8 * view.unit
                    anchors.verticalCenter: parent.verticalCenter
                    text: view.sheet && view.sheet.fileName !== "" ? view.sheet.fileName
                                                                   : L10n.text("wallet.share.no_file", L10n.revision)
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    color: "#d8f3e6"
                    font.pixelSize: 13 * view.unit
                }
            }
        }

        Text {
            objectName: "copiedNote"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: actions.top
            anchors.bottomMargin: 8 * view.unit
            visible: view.sheet !== null && view.sheet.copied
            text: L10n.text("wallet.share.copied", L10n.revision)
            textFormat: Text.PlainText
            color: "#75F589"
            font.pixelSize: 13 * view.unit
            font.bold: true
        }
        Row {
            id: actions
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: closeButton.top
            anchors.bottomMargin: 10 * view.unit
            spacing: 10 * view.unit
            WalletButton {
                objectName: "copyButton"
                unit: view.unit
                width: (card.width - 42 * view.unit) / 2
                label: L10n.text("wallet.share.copy", L10n.revision)
                onTapped: view.sheet.CopyText()
            }
            WalletButton {
                objectName: "showFileButton"
                unit: view.unit
                width: (card.width - 42 * view.unit) / 2
                opacity: view.sheet && view.sheet.fileName !== "" ? 1 : 0.5
                label: L10n.text("wallet.share.show_file", L10n.revision)
                onTapped: view.sheet.ShowFile()
            }
        }
        WalletButton {
            id: closeButton
            objectName: "closeButton"
            unit: view.unit
            primary: true
            width: 150 * view.unit
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16 * view.unit
            label: L10n.text("wallet.share.close", L10n.revision)
            onTapped: view.sheet.HideDialog()
        }
    }
}
