import QtQuick
import Ludo.Feedback

// The toast line near the bottom of the screen; one copy per entry of the controller's list.
Item {
    id: view
    objectName: "toastView"
    property QtObject toast
    property real unit: 1

    Repeater {
        model: view.toast ? view.toast.toasts : []
        Rectangle {
            objectName: "toast"
            readonly property real maxWidth: view.width - 48 * view.unit
            anchors.horizontalCenter: parent.horizontalCenter
            y: view.height - height - 96 * view.unit
            width: Math.min(maxWidth, label.implicitWidth + 40 * view.unit)
            height: label.height + 24 * view.unit
            radius: Math.min(height / 2, 22 * view.unit)
            opacity: modelData.opacity
            scale: modelData.scale
            color: "#e6101a16"
            border.color: "#f4d000"
            border.width: 1.5 * view.unit
            Text {
                id: label
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.maxWidth - 40 * view.unit)
                text: L10n.localize(modelData.text, L10n.revision)
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                color: "#ffffff"
                font.pixelSize: 15 * view.unit
            }
        }
    }
}
