import QtQuick
import Ludo.Wallet

// The welcome bonus offer: a gift with coins on a burst of light, the amount, the claim button.
// The card follows the dialog's panel (offset, scale, opacity, visibility, drawing order).
Item {
    id: view
    objectName: "welcomeBonusView"
    property QtObject dialog
    property real unit: 1
    readonly property QtObject panel: dialog ? dialog.panel : null

    visible: panel !== null && panel.visible
    z: panel ? panel.z : 0

    Rectangle {
        anchors.fill: parent
        color: "#000000"
        opacity: 0.65 * (view.panel ? view.panel.imageOpacity : 1)
    }
    // The backdrop swallows taps and does nothing with them.
    MouseArea { objectName: "backdrop"; anchors.fill: parent; onClicked: view.dialog.BackdropClicked() }

    Item {
        id: card
        objectName: "card"
        width: Math.min(view.width - 32 * view.unit, 320 * view.unit)
        height: 420 * view.unit
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.horizontalCenterOffset: view.panel ? view.panel.offsetX : 0
        anchors.verticalCenter: parent.verticalCenter
        scale: view.panel ? view.panel.scale : 1

        Rectangle {
            anchors.fill: parent
            opacity: view.panel ? view.panel.imageOpacity : 1
            radius: 22 * view.unit
            border.color: "#f4d000"
            border.width: 3 * view.unit
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#25825f" }
                GradientStop { position: 0.55; color: "#14583f" }
                GradientStop { position: 1.0; color: "#0c3a2a" }
            }
        }

        // The ribbon with the title.
        Rectangle {
            id: ribbon
            anchors.horizontalCenter: parent.horizontalCenter
            y: -20 * view.unit
            width: Math.min(parent.width * 0.86, titleText.implicitWidth + 56 * view.unit)
            height: 44 * view.unit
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
                text: L10n.text("wallet.bonus.title", L10n.revision)
                textFormat: Text.PlainText
                color: "#3a2500"
                font.pixelSize: 20 * view.unit
                font.bold: true
            }
        }

        // Close: the red button on the card's corner.
        Item {
            objectName: "closeButton"
            width: 36 * view.unit
            height: width
            x: parent.width - width * 0.72
            y: -width * 0.28
            Rectangle {
                anchors.fill: parent
                radius: width / 2
                border.color: "#ffffff"
                border.width: 2 * view.unit
                gradient: Gradient {
                    GradientStop { position: 0.0; color: "#ef5350" }
                    GradientStop { position: 1.0; color: "#a31515" }
                }
            }
            Text {
                anchors.centerIn: parent
                text: "\u2715"
                color: "#ffffff"
                font.pixelSize: 17 * view.unit
                font.bold: true
            }
            MouseArea { anchors.fill: parent; onClicked: view.dialog.CloseClicked() }
        }

        // The art: rays, a gift box and coins, all shapes of our own.
        Item {
            id: art
            anchors.horizontalCenter: parent.horizontalCenter
            y: 40 * view.unit
            width: 220 * view.unit
            height: 170 * view.unit

            Repeater {
                model: 12
                Rectangle {
                    width: 18 * view.unit
                    height: art.height * 1.05
                    x: (art.width - width) / 2
                    y: (art.height - height) / 2
                    radius: width / 2
                    rotation: index * 15
                    opacity: 0.22
                    gradient: Gradient {
                        GradientStop { position: 0.0; color: "#00fff3b0" }
                        GradientStop { position: 0.5; color: "#fff3b0" }
                        GradientStop { position: 1.0; color: "#00fff3b0" }
                    }
                }
            }
            Rectangle {
                anchors.centerIn: parent
                width: 150 * view.unit
                height: width
                radius: width / 2
                color: "#33ffe082"
            }

            // The box.
            Rectangle {
                id: box
                anchors.horizontalCenter: parent.horizontalCenter
                y: 62 * view.unit
                width: 104 * view.unit
                height: 84 * view.unit
                radius: 8 * view.unit
                border.color: "#7f0000"
                border.width: 2 * view.unit
                gradient: Gradient {
                    GradientStop { position: 0.0; color: "#ef5350" }
                    GradientStop { position: 1.0; color: "#b71c1c" }
                }
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 20 * view.unit
                    height: parent.height
                    color: "#ffc107"
                }
            }
            Rectangle {
                id: lid
                anchors.horizontalCenter: parent.horizontalCenter
                y: box.y - 22 * view.unit
                width: box.width + 16 * view.unit
                height: 28 * view.unit
                radius: 7 * view.unit
                border.color: "#7f0000"
                border.width: 2 * view.unit
                gradient: Gradient {
                    GradientStop { position: 0.0; color: "#ff7961" }
                    GradientStop { position: 1.0; color: "#d32f2f" }
                }
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 20 * view.unit
                    height: parent.height
                    color: "#ffd54f"
                }
            }
            // The bow: two loops and a knot.
            Repeater {
                model: [-1, 1]
                Rectangle {
                    width: 40 * view.unit
                    height: 24 * view.unit
                    radius: height / 2
                    x: art.width / 2 - width / 2 + modelData * 20 * view.unit
                    y: lid.y - 18 * view.unit
                    rotation: modelData * 28
                    border.color: "#c67c00"
                    border.width: 2 * view.unit
                    color: "#ffc107"
                }
            }
            Rectangle {
                width: 20 * view.unit
                height: width
                radius: width / 2
                x: art.width / 2 - width / 2
                y: lid.y - 16 * view.unit
                color: "#ffb300"
                border.color: "#c67c00"
                border.width: 2 * view.unit
            }

            // Coins around the box.
            Repeater {
                model: [Qt.point(22, 118), Qt.point(46, 140), Qt.point(176, 126), Qt.point(198, 100), Qt.point(162, 150), Qt.point(30, 78)]
                Rectangle {
                    width: (index % 2 ? 26 : 32) * view.unit
                    height: width
                    radius: width / 2
                    x: modelData.x * view.unit - width / 2
                    y: modelData.y * view.unit - width / 2
                    border.color: "#c67c00"
                    border.width: 2 * view.unit
                    gradient: Gradient {
                        GradientStop { position: 0.0; color: "#fff59d" }
                        GradientStop { position: 1.0; color: "#ffb300" }
                    }
                    Rectangle {
                        anchors.centerIn: parent
                        width: parent.width * 0.58
                        height: width
                        radius: width / 2
                        color: "transparent"
                        border.color: "#e6a100"
                        border.width: 2 * view.unit
                    }
                }
            }
            // Sparkles.
            Repeater {
                model: [Qt.point(70, 24), Qt.point(156, 36), Qt.point(190, 64), Qt.point(14, 40)]
                Rectangle {
                    width: 8 * view.unit
                    height: width
                    x: modelData.x * view.unit
                    y: modelData.y * view.unit
                    rotation: 45
                    color: "#fffde7"
                }
            }
        }

        Text {
            id: amount
            objectName: "amount"
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: art.bottom
            anchors.topMargin: 10 * view.unit
            text: view.dialog ? view.dialog.amountText : ""
            textFormat: Text.PlainText
            color: "#ffd23f"
            style: Text.Outline
            styleColor: "#5a3a00"
            font.pixelSize: 38 * view.unit
            font.bold: true
        }
        Text {
            id: message
            objectName: "message"
            anchors.top: amount.bottom
            anchors.topMargin: 6 * view.unit
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width - 40 * view.unit
            text: L10n.text("wallet.bonus.message", L10n.revision)
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: "#ffffff"
            font.pixelSize: 14 * view.unit
            lineHeight: 1.15
        }
        WalletButton {
            objectName: "claimButton"
            unit: view.unit
            primary: true
            width: 170 * view.unit
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 20 * view.unit
            label: L10n.text("wallet.bonus.claim", L10n.revision)
            onTapped: view.dialog.ClaimClicked()
        }
    }
}
