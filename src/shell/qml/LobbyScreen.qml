import QtQuick
import Ludo.Account

// The lobby until it has its own screen: who is signed in, the local tables and the developer
// menu's online tables, mobile verification and logout.
Item {
    id: screen
    readonly property real u: width / 360

    SceneBackground { anchors.fill: parent }
    Text {
        id: title
        objectName: "lobbyTitle"
        anchors.horizontalCenter: parent.horizontalCenter
        y: parent.height * 0.06
        text: qsTr("Lobby (placeholder)")
        color: "#ffffff"
        font.pixelSize: 26 * screen.u
        font.bold: true
    }
    Text {
        id: who
        objectName: "lobbyUser"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: title.bottom
        anchors.topMargin: 8 * screen.u
        width: parent.width - 32 * screen.u
        horizontalAlignment: Text.AlignHCenter
        text: App.signedIn ? App.userName + "  \u2022  " + App.coins + " coins"
                           : (App.application.offlineMode ? qsTr("Offline") : qsTr("Not signed in"))
        textFormat: Text.PlainText
        color: "#f4d000"
        font.pixelSize: 16 * screen.u
    }
    QuickPlayPanel {
        objectName: "quickPlayPanel"
        anchors.top: who.bottom
        anchors.topMargin: 18 * screen.u
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width - 48 * screen.u
        u: screen.u
        quickPlay: App.quickPlay
        developerMenu: App.developerMenu
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24 * screen.u
        spacing: 12 * screen.u
        AccountButton {
            objectName: "lobbyVerifyMobile"
            visible: App.signedIn && !App.mobileVerified && App.mobileVerification !== null
            u: screen.u
            face: "#0f95e4"
            ink: "white"
            text: qsTr("Verify mobile")
            onClicked: App.mobileVerification.open()
        }
        AccountButton {
            objectName: "lobbyLogout"
            visible: App.signedIn || App.application.offlineMode
            u: screen.u
            face: "#bc1419"
            ink: "white"
            text: qsTr("Logout")
            onClicked: App.logout()
        }
    }
    MobileVerificationView {
        objectName: "mobileVerificationDialog"
        anchors.fill: parent
        u: screen.u
        dialog: App.mobileVerification
    }
}
