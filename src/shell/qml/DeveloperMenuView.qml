import QtQuick
import QtQuick.Layouts

// Developer panel: a corner button that opens a list of the shared dialogs and screens.
Item {
    id: root
    required property QtObject menu

    component MenuButton: Rectangle {
        id: button
        property string label
        signal tapped()
        Layout.fillWidth: true
        Layout.preferredHeight: 34
        radius: 8
        color: area.pressed ? "#2e7d5b" : "#1d5c44"
        border.color: "#4fb58a"
        Text {
            anchors.centerIn: parent
            text: button.label
            color: "#ffffff"
            font.pixelSize: 14
        }
        MouseArea { id: area; anchors.fill: parent; onClicked: button.tapped() }
    }

    Rectangle {
        objectName: "developerMenuButton"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 8
        width: 44; height: 26; radius: 13
        color: "#cc000000"
        border.color: "#f4d000"
        Text { anchors.centerIn: parent; text: "DEV"; color: "#f4d000"; font.pixelSize: 12; font.bold: true }
        MouseArea { anchors.fill: parent; onClicked: root.menu.open = !root.menu.open }
    }

    Rectangle {
        visible: root.menu.open
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.topMargin: 40
        anchors.rightMargin: 8
        width: 190
        height: column.implicitHeight + 20
        radius: 12
        color: "#e6102a22"
        border.color: "#4fb58a"
        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 10
            spacing: 6
            MenuButton { label: "Toast"; onTapped: root.menu.showToast() }
            MenuButton { label: "Loader"; onTapped: root.menu.showLoader() }
            MenuButton { label: "Data loader"; onTapped: root.menu.showDataLoader() }
            MenuButton { label: "Info dialog"; onTapped: root.menu.showInfoDialog() }
            MenuButton { label: "Confirmation"; onTapped: root.menu.showConfirmationDialog() }
            MenuButton { label: "Exit dialog"; onTapped: root.menu.showExitDialog() }
            MenuButton { label: "Hide all"; onTapped: root.menu.hideAll() }
            MenuButton { label: "Start-up"; onTapped: root.menu.loadScene("_Splash") }
            MenuButton { label: "Login"; onTapped: root.menu.loadScene("_Login") }
            MenuButton { label: "Lobby"; onTapped: root.menu.loadScene("_Lobby") }
            MenuButton { label: "Game table"; onTapped: root.menu.loadScene("_Game") }
        }
    }
}
