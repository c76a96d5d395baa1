import QtQuick
import Ludo.Game

// The matchmaking panel, bound to a SearchingPanelController: the title, the places (our avatars
// roll through the ones still searching), the wait countdown and, when the game starts, the coins
// flying into the coin box.
Item {
    id: view
    property var panel: null
    property real u: 1

    readonly property int count: panel && panel.maxPlayer > 2 ? 4 : 2

    objectName: "searchingPanel"
    visible: panel !== null && panel.visible

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.45)
        MouseArea { anchors.fill: parent } // the table below waits
    }

    OnlinePanelCard {
        id: card
        u: view.u
        anchors.centerIn: parent
        width: 320 * view.u
        height: 268 * view.u

        // The sound toggle: a speaker, crossed out while off.
        Item {
            objectName: "searchingSound"
            anchors.right: parent.right
            anchors.rightMargin: 10 * view.u
            y: 10 * view.u
            width: 26 * view.u
            height: width
            readonly property bool on: view.panel !== null && view.panel.soundOn
            Rectangle { anchors.fill: parent; radius: width / 2; color: Qt.rgba(1, 1, 1, 0.15) }
            Rectangle { x: parent.width * 0.24; y: parent.height * 0.38; width: parent.width * 0.16; height: parent.height * 0.24; color: "#ffffff" }
            Canvas {
                anchors.fill: parent
                readonly property bool on: parent.on
                onOnChanged: requestPaint()
                onPaint: {
                    const ctx = getContext("2d");
                    const w = width, h = height;
                    ctx.reset();
                    ctx.fillStyle = "#ffffff";
                    ctx.beginPath();
                    ctx.moveTo(w * 0.38, h * 0.38); ctx.lineTo(w * 0.56, h * 0.22); ctx.lineTo(w * 0.56, h * 0.78); ctx.lineTo(w * 0.38, h * 0.62);
                    ctx.closePath(); ctx.fill();
                    ctx.strokeStyle = on ? "#ffffff" : "#ff6b5e";
                    ctx.lineWidth = w * 0.07;
                    ctx.lineCap = "round";
                    ctx.beginPath();
                    if (on) {
                        ctx.arc(w * 0.56, h * 0.5, w * 0.2, -0.3 * Math.PI, 0.3 * Math.PI);
                    } else {
                        ctx.moveTo(w * 0.66, h * 0.38); ctx.lineTo(w * 0.86, h * 0.62);
                        ctx.moveTo(w * 0.86, h * 0.38); ctx.lineTo(w * 0.66, h * 0.62);
                    }
                    ctx.stroke();
                }
            }
            MouseArea { anchors.fill: parent; onClicked: view.panel.toggleSound() }
        }

        Text {
            objectName: "searchingTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 16 * view.u
            width: parent.width - 76 * view.u
            horizontalAlignment: Text.AlignHCenter
            text: view.panel ? view.panel.title : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: TextPalette.onlinePanel.ink
            font.pixelSize: 15 * view.u
            font.bold: true
        }

        Row {
            id: places
            anchors.horizontalCenter: parent.horizontalCenter
            y: 50 * view.u
            spacing: (view.count === 2 ? 48 : 8) * view.u
            Repeater {
                id: placeRepeater
                model: view.panel ? view.panel.places.slice(0, view.count) : []
                delegate: Item {
                    id: place
                    required property var modelData
                    readonly property var slot: modelData
                    objectName: "searchingPlace" + slot.index
                    width: 68 * view.u
                    height: 96 * view.u
                    opacity: slot.shown ? 1 : 0.35

                    Rectangle {
                        id: frame
                        objectName: "placeFrame"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: 60 * view.u
                        height: width
                        radius: width / 2
                        color: Qt.rgba(1, 1, 1, 0.1)
                        border.color: Qt.rgba(1, 1, 1, 0.55)
                        border.width: 2 * view.u
                    }
                    // The rolling avatars: each comes in from the left, fading and growing to the
                    // middle, and goes out to the right (no clip: a square one would cut the discs).
                    Item {
                        id: window
                        anchors.centerIn: frame
                        width: frame.width - 8 * view.u
                        height: width
                        visible: place.slot.shown && !place.slot.filled
                        Repeater {
                            model: 2 // the avatar coming in and the one going out
                            delegate: Rectangle {
                                required property int index
                                readonly property bool incoming: index === 0
                                readonly property real offset: incoming ? place.slot.rollPhase - 1 : place.slot.rollPhase
                                visible: incoming || place.slot.rolled
                                x: offset * window.width * 0.35
                                width: window.width
                                height: width
                                radius: width / 2
                                scale: 1 - 0.35 * Math.abs(offset)
                                opacity: 1 - Math.abs(offset)
                                color: view.panel ? view.panel.avatarColor(place.slot.rollAvatar + (incoming ? 0 : -1)) : "#888"
                                PawnFigure {
                                    anchors.centerIn: parent
                                    width: parent.width * 0.42
                                    height: width * 1.3
                                    tint: "#f4f4f4"
                                }
                            }
                        }
                    }
                    Avatar {
                        anchors.centerIn: frame
                        width: frame.width - 6 * view.u
                        height: width
                        visible: place.slot.filled
                        avatar: place.slot.avatar
                        ringColor: "#fffdf8"
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: frame.height + 6 * view.u
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: place.slot.shown ? place.slot.name : ""
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: TextPalette.onlinePanel.ink
                        font.pixelSize: 12 * view.u
                        font.bold: true
                    }
                }
            }
        }
        Text {
            visible: view.count === 2
            anchors.centerIn: places
            anchors.verticalCenterOffset: -18 * view.u
            text: L10n.text("table.searching.vs", L10n.revision)
            color: TextPalette.roomCode.ink
            font.pixelSize: 20 * view.u
            font.bold: true
        }

        Text {
            objectName: "searchingTimer"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 164 * view.u
            text: view.panel ? view.panel.timerText : ""
            color: TextPalette.onlinePanel.ink
            font.pixelSize: 30 * view.u
            font.bold: true
            visible: view.panel !== null && !view.panel.collecting
        }

        // The coin box of the bet collection.
        Item {
            id: coinBox
            objectName: "coinBox"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 176 * view.u
            width: 64 * view.u
            height: 50 * view.u
            visible: view.panel !== null && view.panel.collecting
            scale: view.panel ? view.panel.coinBoxScale : 1
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: parent.height * 0.7
                radius: 6 * view.u
                color: "#8d5524"
                border.color: "#f2b80c"
                border.width: 3 * view.u
            }
            Rectangle {
                width: parent.width
                height: parent.height * 0.38
                radius: 8 * view.u
                color: "#a86a30"
                border.color: "#f2b80c"
                border.width: 3 * view.u
            }
            Rectangle {
                anchors.centerIn: parent
                anchors.verticalCenterOffset: 4 * view.u
                width: 12 * view.u
                height: 14 * view.u
                radius: 3 * view.u
                color: "#f2b80c"
            }
        }
    }

    // Coins on their way from the filled places to the box.
    Repeater {
        model: view.panel && view.panel.collecting ? view.panel.places.slice(0, view.count) : []
        delegate: Item {
            id: flights
            required property var modelData
            readonly property Item source: placeRepeater.itemAt(modelData.index)
            anchors.fill: parent
            Repeater {
                model: flights.modelData.coins
                delegate: CoinMark {
                    required property var modelData
                    required property int index
                    readonly property real t: modelData
                    readonly property point from: flights.source ? flights.source.mapToItem(view, flights.source.width / 2, 30 * view.u) : Qt.point(0, 0)
                    readonly property point to: coinBox.mapToItem(view, coinBox.width / 2, coinBox.height / 2 - 0.01 * index * view.u)
                    visible: t > 0 && t < 1
                    width: 16 * view.u
                    height: width
                    x: from.x + (to.x - from.x) * t - width / 2
                    y: from.y + (to.y - from.y) * t - height / 2
                }
            }
        }
    }
}
