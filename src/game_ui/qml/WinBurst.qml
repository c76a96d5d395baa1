import QtQuick
import QtQuick.Particles

// Confetti burst of a win box; fires each time `active` turns true. The pieces are items, so the
// effect draws with every scene graph backend. The particle system exists only while pieces are in
// the air: an item particle painter asks for another frame on every frame as long as it exists,
// shown or not, confetti or none.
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
            pieces.active = true; // fires once it is made
    }
    onActiveChanged: if (active) fire()
    Component.onCompleted: if (active) fire()

    Loader {
        id: pieces
        objectName: "burstPieces"
        anchors.fill: parent
        active: false
        sourceComponent: Item {
            readonly property bool empty: system.empty
            function fire() { emitter.burst(burst.count); }
            Component.onCompleted: fire()

            ParticleSystem {
                id: system
                // The last piece fell: the system goes, after the handler that tells so.
                onEmptyChanged: if (empty) Qt.callLater(() => { if (pieces.item && pieces.item.empty) pieces.active = false; })
            }
            Emitter {
                id: emitter
                system: system
                anchors.centerIn: parent
                width: 2; height: 2
                enabled: false
                lifeSpan: 900
                lifeSpanVariation: 300
                velocity: AngleDirection { angleVariation: 180; magnitude: burst.width * 0.9; magnitudeVariation: burst.width * 0.4 }
                acceleration: PointDirection { y: burst.width * 0.4 }
            }
            ItemParticle {
                system: system
                fade: true
                delegate: Rectangle {
                    width: burst.width * 0.07
                    height: width * (Math.random() > 0.5 ? 1 : 0.5)
                    radius: Math.random() > 0.5 ? width / 2 : 1
                    rotation: Math.random() * 360
                    color: [burst.tint, "#ffffff", "#ffcc1a", Qt.lighter(burst.tint, 1.4)][Math.floor(Math.random() * 4)]
                }
            }
        }
    }
}
