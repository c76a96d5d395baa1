import QtQuick

// Confetti burst of a win box; fires each time `active` turns true. The pieces are items, so the
// effect draws with every scene graph backend. The particle system exists only while pieces are in
// the air: an item particle painter asks for another frame on every frame as long as it exists,
// shown or not, confetti or none. The pieces are in a file of their own (WinBurstPieces.qml),
// loaded by name, so the particles module is loaded with the first burst and not with the board.
Item {
    id: burst
    property bool active: false
    property color tint: "#f4b400"
    property int count: 36
    // Confetti is in the air.
    readonly property bool bursting: pieces.item !== null && !pieces.item.empty

    function fire() {
        if (pieces.item)
            pieces.item.fire();
        else
            pieces.setSource("WinBurstPieces.qml", { burst: burst }); // fires once it is made
    }
    onActiveChanged: if (active) fire()
    Component.onCompleted: if (active) fire()

    Loader {
        id: pieces
        objectName: "burstPieces"
        anchors.fill: parent
    }
    Connections {
        target: pieces.item
        // The last piece fell: the system goes, after the handler that tells so.
        function onEmptyChanged() {
            if (pieces.item && pieces.item.empty)
                Qt.callLater(() => { if (pieces.item && pieces.item.empty) pieces.source = ""; });
        }
    }
}
