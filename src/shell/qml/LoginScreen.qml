import QtQuick
import Ludo.Account

// The login screen: the logo over the background and the sign-in form with its dialogs.
Item {
    id: screen
    readonly property real u: Math.min(width / 360, height / 640)

    SceneBackground { anchors.fill: parent }
    LudoLogo {
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height * 0.05
        width: 150 * screen.u
        height: width
    }
    LoginView {
        objectName: "loginView"
        anchors.fill: parent
        controller: App.login
    }
}
