import QtQuick
import Ludo.Tables

// The room code keypad: the code in its field, digits 1 to 9 and 0, clear and back.
Column {
    id: pad
    property QtObject keypad
    property real unit: 1
    spacing: 8 * unit

    Rectangle {
        objectName: "codeField"
        width: parent.width
        height: 46 * pad.unit
        radius: 12 * pad.unit
        color: "#0c3a2a"
        border.color: "#f4d000"
        border.width: 2 * pad.unit
        Text {
            anchors.centerIn: parent
            text: pad.keypad && pad.keypad.code.length > 0 ? pad.keypad.code : L10n.text("tables.private.code_hint", L10n.revision)
            textFormat: Text.PlainText
            color: pad.keypad && pad.keypad.code.length > 0 ? "#ffffff" : "#7fb8a2"
            font.pixelSize: (pad.keypad && pad.keypad.code.length > 0 ? 22 : 14) * pad.unit
            font.bold: pad.keypad && pad.keypad.code.length > 0
            font.letterSpacing: pad.keypad && pad.keypad.code.length > 0 ? 3 * pad.unit : 0
        }
    }
    Grid {
        anchors.horizontalCenter: parent.horizontalCenter
        columns: 3
        spacing: 8 * pad.unit
        Repeater {
            // Digits, then clear, 0 and back (index 9 and 11).
            model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", "", "0", "\u232b"]
            Rectangle {
                objectName: "key_" + index
                width: 72 * pad.unit
                height: 40 * pad.unit
                radius: 10 * pad.unit
                border.color: index === 9 || index === 11 ? "#ef9a9a" : "#4fb58a"
                border.width: 2 * pad.unit
                gradient: Gradient {
                    GradientStop { position: 0.0; color: keyArea.pressed ? "#2e9e72" : "#1d5c44" }
                    GradientStop { position: 1.0; color: keyArea.pressed ? "#17694b" : "#103a2b" }
                }
                Text {
                    anchors.centerIn: parent
                    width: parent.width - 8 * pad.unit
                    horizontalAlignment: Text.AlignHCenter
                    text: index === 9 ? L10n.text("tables.private.clear", L10n.revision) : modelData
                    color: "#ffffff"
                    font.pixelSize: (index === 9 ? 14 : 18) * pad.unit
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 9 * pad.unit
                    font.bold: true
                }
                MouseArea {
                    id: keyArea
                    anchors.fill: parent
                    onClicked: {
                        if (index === 9) pad.keypad.clear()
                        else if (index === 11) pad.keypad.backspace()
                        else pad.keypad.key(parseInt(modelData))
                    }
                }
            }
        }
    }
}
