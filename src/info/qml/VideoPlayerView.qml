import QtQuick
import QtMultimedia
import Ludo.Info

// The video screen: the player reports when playback started or failed; the controller decides.
InfoFrame {
    id: view
    objectName: "videoPlayerView"
    cardHeight: 330 * unit
    onCloseClicked: dialog.skip()

    // The player exists only while a clip plays: making a media player starts the media backend.
    Loader {
        id: playerLoader
        active: view.dialog !== null && view.dialog.playing
        sourceComponent: MediaPlayer {
            id: player
            source: view.dialog.source
            videoOutput: output
            Component.onCompleted: play()
            // Started once the clip's time moves: the player says "playing" before anything loaded.
            onPositionChanged: if (player.position > 0) view.dialog.playbackStarted()
            onErrorOccurred: (error, errorString) => view.dialog.playbackFailed(errorString)
        }
    }
    readonly property bool showingVideo: playerLoader.item !== null && playerLoader.item.position > 0
    Rectangle {
        id: screen
        width: parent.width
        height: width * 0.75
        radius: 10 * view.unit
        color: "#000000"
        border.color: "#4fb58a"
        VideoOutput {
            id: output
            anchors.fill: parent
            anchors.margins: 3 * view.unit
        }
        // Drawn while nothing plays: a play mark of our own.
        Canvas {
            anchors.centerIn: parent
            width: 48 * view.unit; height: width
            visible: !view.showingVideo
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.fillStyle = "#ffd23f"
                ctx.beginPath()
                ctx.moveTo(width * 0.2, height * 0.1)
                ctx.lineTo(width * 0.9, height * 0.5)
                ctx.lineTo(width * 0.2, height * 0.9)
                ctx.closePath()
                ctx.fill()
            }
        }
    }
    InfoButton {
        objectName: "skipButton"
        unit: view.unit
        anchors.top: screen.bottom
        anchors.topMargin: 14 * view.unit
        anchors.horizontalCenter: parent.horizontalCenter
        selected: true
        label: L10n.text("info.video.skip", L10n.revision)
        onTapped: view.dialog.skip()
    }
}
