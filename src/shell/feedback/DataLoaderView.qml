import QtQuick

// The busy overlay without text.
Item {
    id: view
    objectName: "dataLoader"
    property QtObject loader
    property real unit: 1
    visible: loader !== null && loader.visible

    Rectangle {
        anchors.fill: parent
        color: "#000000"
        opacity: 0.45
    }
    MouseArea {
        anchors.fill: parent
    }
    Rectangle {
        anchors.centerIn: parent
        width: 92 * view.unit
        height: width
        radius: 22 * view.unit
        border.color: "#f4d000"
        border.width: 2 * view.unit
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#25825f" }
            GradientStop { position: 1.0; color: "#0c3a2a" }
        }
        FeedbackSpinner {
            anchors.centerIn: parent
            width: 52 * view.unit
            height: width
            angle: view.loader ? view.loader.spinnerAngle : 0
        }
    }
}
