import QtQuick
import QtQuick.Particles

// The confetti of one burst of a win box while it is in the air: WinBurst makes it for each burst
// (it fires once made) and lets it go once `empty` turns true again, the last piece fallen.
// Sizes, colour and count are the burst's.
Item {
    id: pieces
    required property Item burst
    readonly property bool empty: system.empty
    function fire() { emitter.burst(pieces.burst.count); }
    Component.onCompleted: fire()

    ParticleSystem {
        id: system
    }
    Emitter {
        id: emitter
        system: system
        anchors.centerIn: parent
        width: 2; height: 2
        enabled: false
        lifeSpan: 900
        lifeSpanVariation: 300
        velocity: AngleDirection { angleVariation: 180; magnitude: pieces.burst.width * 0.9; magnitudeVariation: pieces.burst.width * 0.4 }
        acceleration: PointDirection { y: pieces.burst.width * 0.4 }
    }
    ItemParticle {
        system: system
        fade: true
        delegate: Rectangle {
            width: pieces.burst.width * 0.07
            height: width * (Math.random() > 0.5 ? 1 : 0.5)
            radius: Math.random() > 0.5 ? width / 2 : 1
            rotation: Math.random() * 360
            color: [pieces.burst.tint, "#ffffff", "#ffcc1a", Qt.lighter(pieces.burst.tint, 1.4)][Math.floor(Math.random() * 4)]
        }
    }
}
