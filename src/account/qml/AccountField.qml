import QtQuick

// A one-line text field with its placeholder; what is typed goes out through `edited`, the end of
// editing through `editingFinished`.
Rectangle {
    id: field
    property alias text: input.text
    property string placeholder
    property real u: 1
    property bool locked: false
    property int maximumLength: 32767
    property int inputHints: Qt.ImhNone
    property bool secret: false
    signal edited(string text)
    signal editingFinished()

    implicitWidth: 280 * u
    implicitHeight: 40 * u
    radius: 8 * u
    color: locked ? "#c9d3cf" : "#ffffff"
    border.color: input.activeFocus ? "#f4d000" : "#0b3d2e"
    border.width: 2 * u
    TextInput {
        id: input
        anchors.fill: parent
        anchors.leftMargin: 12 * field.u
        anchors.rightMargin: 12 * field.u
        verticalAlignment: TextInput.AlignVCenter
        font.pixelSize: 15 * field.u
        color: "#10241c"
        clip: true
        readOnly: field.locked
        maximumLength: field.maximumLength
        inputMethodHints: field.inputHints
        echoMode: field.secret ? TextInput.Password : TextInput.Normal
        onTextEdited: field.edited(text)
        onEditingFinished: field.editingFinished()
    }
    Text {
        anchors.fill: input
        verticalAlignment: Text.AlignVCenter
        text: field.placeholder
        visible: input.text.length === 0
        color: "#8a9a94"
        font.pixelSize: 15 * field.u
    }
}
