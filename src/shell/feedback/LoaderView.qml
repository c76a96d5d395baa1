import QtQuick
import Ludo.Feedback

// The full-screen busy overlay: the logo on the start-up screen, a spinner and the text with its
// running dots.
Item {
    id: view
    objectName: "loader"
    property QtObject loader
    property real unit: 1
    visible: loader !== null && loader.visible
    // With its own logo the loader hides the screen below completely, so the start-up screen's
    // logo does not show through beside it; otherwise the screen stays faintly visible.
    readonly property bool covering: loader !== null && loader.logoVisible

    Rectangle {
        objectName: "loaderBackdrop"
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: view.covering ? "#14624a" : "#e6124a37" }
            GradientStop { position: 1.0; color: view.covering ? "#08281f" : "#f2061f17" }
        }
    }
    MouseArea {
        anchors.fill: parent
    }

    Column {
        anchors.centerIn: parent
        spacing: 26 * view.unit

        FeedbackLogo {
            objectName: "loaderLogo"
            anchors.horizontalCenter: parent.horizontalCenter
            unit: view.unit
            visible: view.loader !== null && view.loader.logoVisible
        }
        FeedbackSpinner {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 56 * view.unit
            height: width
            angle: view.loader ? view.loader.spinnerAngle : 0
        }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            visible: message.text.length > 0
            Text {
                id: message
                width: Math.min(implicitWidth, view.width - 80 * view.unit)
                text: view.loader ? L10n.localize(view.loader.message, L10n.revision) : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: "#ffffff"
                font.pixelSize: 18 * view.unit
                font.bold: true
            }
            Text {
                // wide enough for the longest row of dots, so the text does not move
                width: 24 * view.unit
                text: view.loader ? view.loader.dots : ""
                textFormat: Text.PlainText
                color: "#f4d000"
                font.pixelSize: 18 * view.unit
                font.bold: true
            }
        }
    }
}
