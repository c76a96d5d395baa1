import QtQuick
import QtQuick.Shapes
import Ludo.Game

// The board. Only its picture turns: the squares, yards, centre and marks are painted in their fixed
// colours and turned by the table's board angle, which brings the local colour's painted corner
// under corner 0. Everything the components place - pawns, trail dots, win bursts, corner names and
// winner badges - stays at the components' positions, which never turn: corner k is always the
// same corner of the screen (corner 0, the local player's, at the bottom-left), and the turned picture
// puts corner k's own colour under it.
Item {
    id: board

    // Degrees, counter-clockwise as the table turns its board (red 90, green 180, yellow -90, blue 0).
    property real angle: 90
    // Colour names of corners 0..3 as the table hands them out (the seats' and pawns' colours).
    property var cornerColors: ["#BC1419", "#039543", "#F4D000", "#0F95E4"]
    property var homePanels: []   // HomePanel components by corner id (optional)
    property var cells: []        // Cell components (optional; trail dots and win-box effects)
    property var pawns: []        // Pawn components

    readonly property int gridSize: BoardGeometry.gridSize
    readonly property real cell: width / gridSize
    // Screen pixels per board world unit.
    readonly property real worldScale: width / (gridSize * BoardGeometry.cellWorldSize)

    function cornerColor(corner) {
        return corner >= 0 && corner < 4 ? board.cornerColors[corner] : "#cccccc";
    }
    // The fixed colour the picture paints its corner (or arm) with, before it is turned.
    function pictureColor(corner) {
        return corner >= 0 && corner < 4 ? BoardGeometry.pictureColors[corner] : "#cccccc";
    }
    function worldToItem(p) {
        return Qt.point(width / 2 + p.x * worldScale, height / 2 - p.y * worldScale);
    }
    // Counter-clockwise quarter turns of the picture.
    readonly property int quarterTurns: Math.round((((angle % 360) + 360) % 360) / 90) % 4
    // A point of a yard (in grid units from its corner) where the turned picture shows it.
    function turnedInYard(p) {
        let x = p.x - 3, y = p.y - 3;
        for (let i = 0; i < quarterTurns; ++i)
            [x, y] = [y, -x];
        return Qt.point(x + 3, y + 3);
    }

    height: width

    // Frame and shadow.
    Rectangle {
        anchors.fill: parent
        anchors.margins: -board.cell * 0.28
        anchors.topMargin: -board.cell * 0.22
        anchors.bottomMargin: -board.cell * 0.36
        radius: board.cell * 0.55
        color: "#000000"
        opacity: 0.28
    }
    Rectangle {
        id: frame
        anchors.fill: parent
        anchors.margins: -board.cell * 0.22
        radius: board.cell * 0.45
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#f6e7b8" }
            GradientStop { position: 1.0; color: "#c9a552" }
        }
    }

    // The picture's ground and its yards look the same turned or not (the yards' shading aside,
    // which turns with the picture), so they are drawn unturned at the corners the picture turns
    // them onto: a turned paint costs several times a plain one, and a blinking yard repaints
    // itself and the ground under it on every frame of a turn.
    Rectangle {
        anchors.fill: parent
        color: "#fffdf8"
        border.color: "#7d6a3a"
        border.width: Math.max(1, board.cell * 0.05)
        radius: board.cell * 0.12
    }

    // The rest of the picture, drawn in grid units of the unturned board and turned as one piece.
    Item {
        id: picture
        objectName: "boardPicture"
        anchors.fill: parent
        rotation: -board.angle

        // Squares of the ring and the home columns.
        Repeater {
            model: BoardGeometry.cells
            delegate: Rectangle {
                id: square
                required property var modelData
                readonly property bool isWinBox: modelData.type === Vocabulary.CellType.WinBox
                readonly property bool coloured: modelData.isColored
                readonly property color tint: board.pictureColor(modelData.homeId)
                objectName: "square" + modelData.id
                visible: !isWinBox
                x: modelData.column * board.cell
                y: modelData.row * board.cell
                width: board.cell
                height: board.cell
                color: coloured ? tint : "#fffdf8"
                border.color: "#b9ae93"
                border.width: Math.max(0.6, board.cell * 0.035)

                // A soft top light so coloured squares read as tiles (on white ones it would not show).
                Rectangle {
                    visible: square.coloured
                    anchors.fill: parent
                    anchors.margins: parent.border.width
                    color: "transparent"
                    gradient: Gradient {
                        GradientStop { position: 0.0; color: Qt.rgba(1, 1, 1, 0.22) }
                        GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.10) }
                    }
                }
                StarMark {
                    visible: square.modelData.isSafe
                    anchors.centerIn: parent
                    width: parent.width * 0.74
                    height: width
                    fillColor: square.coloured ? "#ffffff" : "transparent"
                    strokeColor: square.coloured ? Qt.darker(square.tint, 1.25) : "#8f8f8f"
                    strokeWidth: Math.max(1, board.cell * 0.06)
                    // Turn with the board's reading direction so stars stay upright.
                    rotation: board.angle
                }
                ArrowMark {
                    objectName: "arrowMark"
                    visible: square.modelData.arrow !== Vocabulary.Arrow.None
                    anchors.fill: parent
                    anchors.margins: parent.width * 0.08
                    direction: square.modelData.arrow
                    fillColor: square.tint
                }
            }
        }

        // The win triangles of the centre, one per corner, each pointing at the middle.
        Repeater {
            model: 4
            delegate: Shape {
                id: tri
                required property int index
                readonly property int turns: BoardGeometry.centreTurns(index)
                function turned(p) {
                    let q = p;
                    for (let i = 0; i < turns; ++i)
                        q = Qt.point(board.gridSize - q.y, q.x);
                    return Qt.point(q.x * board.cell, q.y * board.cell);
                }
                readonly property point a: turned(Qt.point(6, 6))
                readonly property point b: turned(Qt.point(7.5, 7.5))
                readonly property point c: turned(Qt.point(6, 9))
                readonly property point m: turned(Qt.point(6, 7.5))
                anchors.fill: parent
                antialiasing: true
                ShapePath {
                    fillGradient: LinearGradient {
                        x1: tri.m.x; y1: tri.m.y
                        x2: tri.b.x; y2: tri.b.y
                        GradientStop { position: 0.0; color: Qt.lighter(board.pictureColor(tri.index), 1.08) }
                        GradientStop { position: 1.0; color: Qt.darker(board.pictureColor(tri.index), 1.15) }
                    }
                    strokeColor: "#fffdf8"
                    strokeWidth: Math.max(1, board.cell * 0.06)
                    joinStyle: ShapePath.MiterJoin
                    startX: tri.a.x; startY: tri.a.y
                    PathLine { x: tri.b.x; y: tri.b.y }
                    PathLine { x: tri.c.x; y: tri.c.y }
                    PathLine { x: tri.a.x; y: tri.a.y }
                }
            }
        }
        Rectangle {
            // Finish medallion where the triangles meet.
            x: 7.5 * board.cell - width / 2
            y: 7.5 * board.cell - height / 2
            width: board.cell * 0.9
            height: width
            radius: width / 2
            color: "#fffdf8"
            border.color: "#c9a552"
            border.width: Math.max(1, board.cell * 0.08)
            StarMark {
                anchors.centerIn: parent
                width: parent.width * 0.7
                height: width
                fillColor: "#f4b400"
                strokeColor: "#b07d00"
                strokeWidth: Math.max(0.8, board.cell * 0.03)
                rotation: board.angle
            }
        }
    }

    // Home yards: a coloured square with a white court holding four slots, each where the turned
    // picture puts it.
    Repeater {
        model: 4
        delegate: Item {
            id: yard
            required property int index
            readonly property color tint: board.pictureColor(index)
            // The corner this yard is turned onto, whose home panel blinks it.
            readonly property int corner: BoardGeometry.cornerUnder(index, board.angle)
            readonly property var panel: board.homePanels && board.homePanels.length > corner
                                         ? board.homePanels[corner] : null
            readonly property point origin: BoardGeometry.yardOrigin(index)
            readonly property point place: BoardGeometry.yardOrigin(corner)
            objectName: "pictureYard" + index
            x: place.x * board.cell
            y: place.y * board.cell
            width: board.cell * 6
            height: board.cell * 6

            Rectangle {
                anchors.fill: parent
                radius: board.cell * 0.12
                color: yard.tint
                border.color: Qt.darker(yard.tint, 1.35)
                border.width: Math.max(1, board.cell * 0.06)
                // Lit from the picture's top, wherever the turn takes that.
                gradient: Gradient {
                    orientation: board.quarterTurns % 2 ? Gradient.Horizontal : Gradient.Vertical
                    GradientStop { position: board.quarterTurns >= 2 ? 1.0 : 0.0; color: Qt.lighter(yard.tint, 1.12) }
                    GradientStop { position: board.quarterTurns >= 2 ? 0.0 : 1.0; color: Qt.darker(yard.tint, 1.08) }
                }
            }
            // The turn blink: a glow in the yard's own colour that the home panel fades out
            // over and over.
            Rectangle {
                objectName: "yardBlink" + yard.corner
                anchors.fill: parent
                radius: board.cell * 0.12
                color: Qt.lighter(yard.tint, 1.55)
                opacity: yard.panel ? yard.panel.backgroundOpacity : 0
            }
            Rectangle {
                x: board.cell
                y: board.cell
                width: board.cell * 4
                height: board.cell * 4
                radius: board.cell * 0.5
                color: "#fffdf8"
                border.color: Qt.darker(yard.tint, 1.3)
                border.width: Math.max(1, board.cell * 0.06)
            }
            Repeater {
                model: 4
                delegate: Rectangle {
                    required property int index
                    readonly property point slot: {
                        const s = BoardGeometry.homeSlot(yard.index, index);
                        return board.turnedInYard(Qt.point(s.x - yard.origin.x, s.y - yard.origin.y));
                    }
                    width: board.cell * 1.22
                    height: width
                    radius: width / 2
                    x: slot.x * board.cell - width / 2
                    y: slot.y * board.cell - height / 2
                    color: yard.tint
                    border.color: Qt.darker(yard.tint, 1.3)
                    border.width: Math.max(1, board.cell * 0.06)
                    Rectangle {
                        anchors.centerIn: parent
                        width: parent.width * 0.62
                        height: width
                        radius: width / 2
                        color: Qt.lighter(yard.tint, 1.18)
                        opacity: 0.8
                    }
                }
            }
        }
    }

    // What the components place, at their own, unturned positions.
    Item {
        id: overlay
        objectName: "boardOverlay"
        anchors.fill: parent

        // Trail dots the walking pawns leave, and the win-box bursts.
        Repeater {
            model: board.cells
            delegate: Item {
                id: cellOverlay
                required property var modelData
                readonly property point at: board.worldToItem(modelData.position)
                objectName: "cellOverlay" + modelData.cellId
                x: at.x
                y: at.y
                Rectangle {
                    objectName: "trail" + cellOverlay.modelData.cellId
                    visible: cellOverlay.modelData.trailVisible
                    anchors.centerIn: parent
                    width: board.cell * 0.34
                    height: width
                    radius: width / 2
                    color: cellOverlay.modelData.trailColor || "#888888"
                    border.color: "#ffffff"
                    border.width: Math.max(1, board.cell * 0.05)
                    opacity: 0.9
                }
                // Only win boxes burst: the other squares make no particle system at all.
                Loader {
                    anchors.centerIn: parent
                    active: cellOverlay.modelData.type === Vocabulary.CellType.WinBox
                    sourceComponent: WinBurst {
                        objectName: "winBurst" + cellOverlay.modelData.cellId
                        width: board.cell * 4
                        height: board.cell * 4
                        active: cellOverlay.modelData.effectPlaying
                        tint: board.cornerColor(cellOverlay.modelData.homeId)
                    }
                }
            }
        }

        // Corner displays that read upright: the name and the winner badge.
        Repeater {
            model: 4
            delegate: Item {
                id: cornerInfo
                required property int index
                readonly property var panel: board.homePanels && board.homePanels.length > index
                                             ? board.homePanels[index] : null
                readonly property point origin: BoardGeometry.yardOrigin(index)
                readonly property bool atTop: origin.y === 0
                objectName: "corner" + index
                x: origin.x * board.cell
                y: origin.y * board.cell
                width: board.cell * 6
                height: board.cell * 6

                // The name on a plate of the corner's colour, so that it reads on every corner
                // whatever the yard's shading and blink do behind it.
                Rectangle {
                    id: namePlate
                    readonly property var swatch: TextPalette.corner(cornerInfo.panel ? cornerInfo.panel.homeColor : 0)
                    objectName: "cornerNamePlate" + cornerInfo.index
                    visible: cornerInfo.panel !== null && nameText.text.length > 0
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: cornerInfo.atTop ? board.cell * 0.1 : parent.height - board.cell * 0.9
                    width: Math.min(parent.width - board.cell * 0.4, nameText.implicitWidth + board.cell * 0.8)
                    height: board.cell * 0.8
                    radius: height / 2
                    color: swatch.top
                    border.color: Qt.rgba(1, 1, 1, 0.7)
                    border.width: Math.max(1, board.cell * 0.04)
                    rotation: cornerInfo.panel ? cornerInfo.panel.nameRotation : 0
                    Text {
                        id: nameText
                        objectName: "cornerName" + cornerInfo.index
                        anchors.fill: parent
                        anchors.leftMargin: board.cell * 0.35
                        anchors.rightMargin: board.cell * 0.35
                        text: cornerInfo.panel ? cornerInfo.panel.playerName : ""
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                        maximumLineCount: 2
                        wrapMode: Text.Wrap
                        fontSizeMode: Text.Fit
                        minimumPixelSize: 6
                        font.pixelSize: board.cell * 0.48
                        font.bold: true
                        color: namePlate.swatch.ink
                    }
                }
                RankBadge {
                    objectName: "rankBadge" + cornerInfo.index
                    anchors.centerIn: parent
                    width: board.cell * 3.2
                    height: width
                    visible: cornerInfo.panel !== null && cornerInfo.panel.winnerVisible
                    rank: cornerInfo.panel ? cornerInfo.panel.rank : 0
                    text: cornerInfo.panel ? L10n.localize(cornerInfo.panel.rankText, L10n.revision) : ""
                    crown: cornerInfo.panel ? cornerInfo.panel.crownVisible : false
                    tint: board.cornerColor(cornerInfo.index)
                }
            }
        }
    }

    // The pawns at their world positions, upright.
    Item {
        id: pawnLayer
        objectName: "pawnLayer"
        anchors.fill: parent
        Repeater {
            model: board.pawns
            delegate: PawnView {
                required property var modelData
                pawn: modelData
                cellSize: board.cell
                readonly property point at: board.worldToItem(modelData.worldPosition)
                footX: at.x
                footY: at.y
                // Figures lower on the screen stand in front; pawns sharing a square keep the
                // order the table gives them.
                z: (modelData.moving ? 100000 : 0) + Math.round(at.y + board.height) * 20 + modelData.drawOrder % 20
            }
        }
    }
}
