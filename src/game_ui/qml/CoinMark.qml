import QtQuick

// A gold coin of the bet collection: a disc with a rim and a stamped centre, drawn flat.
Rectangle {
    radius: width / 2
    color: "#f2b80c"
    border.color: "#9c6b00"
    border.width: Math.max(1, width * 0.1)
    Rectangle {
        anchors.centerIn: parent
        width: parent.width * 0.45
        height: width
        radius: width / 2
        color: "#ffd95a"
    }
}
