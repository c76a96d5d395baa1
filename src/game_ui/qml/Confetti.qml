import QtQuick
import QtQuick.Particles

// Celebration confetti falling over the win dialog while `playing`. Item particles draw with every
// scene graph backend. The particle system exists only while it plays: an item particle painter
// asks for another frame on every frame as long as it exists, shown or not.
Item {
    id: confetti
    property bool playing: false
    property real u: 1

    Loader {
        anchors.fill: parent
        active: confetti.playing
        sourceComponent: Item {
            ParticleSystem { id: system }
            Emitter {
                system: system
                width: parent.width
                height: 1
                y: -10 * confetti.u
                emitRate: 28
                lifeSpan: 3200
                lifeSpanVariation: 600
                velocity: AngleDirection { angle: 90; angleVariation: 25; magnitude: 140 * confetti.u; magnitudeVariation: 60 * confetti.u }
                acceleration: PointDirection { y: 30 * confetti.u; xVariation: 20 * confetti.u }
            }
            ItemParticle {
                system: system
                fade: true
                delegate: Rectangle {
                    width: 8 * confetti.u
                    height: width * (Math.random() > 0.5 ? 1.6 : 0.8)
                    radius: Math.random() > 0.6 ? width / 2 : 1
                    rotation: Math.random() * 360
                    color: ["#BC1419", "#039543", "#F4D000", "#0F95E4", "#ffffff"][Math.floor(Math.random() * 5)]
                }
            }
        }
    }
}
