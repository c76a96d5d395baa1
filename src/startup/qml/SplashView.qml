import QtQuick
import Ludo.Startup

// What the start-up screen says over the shell's background and logo: where the start is, the
// build's version and, outside free-play mode, the footer.
Item {
    id: view
    property QtObject controller
    property string connectionText
    readonly property real u: Math.min(width / 360, height / 640)

    Text {
        objectName: "connectionText"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: version.top
        anchors.bottomMargin: 10 * view.u
        width: parent.width - 32 * view.u
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: L10n.localize(view.connectionText, L10n.revision)
        textFormat: Text.PlainText
        color: "#f4d000"
        font.pixelSize: 13 * view.u
    }
    Text {
        id: version
        objectName: "versionText"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: footer.visible ? footer.top : parent.bottom
        anchors.bottomMargin: 14 * view.u
        text: view.controller ? view.controller.versionText : ""
        color: "#cfe8dc"
        font.pixelSize: 14 * view.u
    }
    Rectangle {
        id: footer
        objectName: "startupFooter"
        visible: view.controller ? view.controller.footerVisible : false
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 34 * view.u
        color: "#80052017"
        Text {
            anchors.centerIn: parent
            text: L10n.text("startup.responsible", L10n.revision)
            color: "#ffffff"
            font.pixelSize: 12 * view.u
        }
    }
}
