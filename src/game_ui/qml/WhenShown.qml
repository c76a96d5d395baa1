import QtQuick

// Makes its item the first time `wanted` turns true and keeps it from then on: a dialog that most
// tables never open costs neither the time nor the memory to build it until one does.
Loader {
    property bool wanted: false
    active: false
    onWantedChanged: if (wanted) active = true
    Component.onCompleted: if (wanted) active = true
}
