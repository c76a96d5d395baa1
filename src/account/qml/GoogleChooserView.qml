import QtQuick
import Ludo.Account

// The Google sign-in stand-in: the development server's accounts, "Add account…", "Cancel" and
// "Simulate error".
AccountPanel {
    id: view
    property QtObject google
    title: L10n.text("account.google.title", L10n.revision)
    visible: google ? google.visible : false

    Text {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: L10n.text("account.google.subtitle", L10n.revision)
        color: "#cfe8dc"
        font.pixelSize: 12 * view.u
    }
    Repeater {
        model: view.google ? view.google.accounts : []
        delegate: Rectangle {
            objectName: "googleAccount_" + modelData.sub
            width: parent ? parent.width : 0
            height: 46 * view.u
            radius: 8 * view.u
            color: pick.pressed ? "#2a7a5c" : "#1d6a4e"
            Column {
                anchors.verticalCenter: parent.verticalCenter
                x: 12 * view.u
                Text { text: modelData.name; textFormat: Text.PlainText; color: "white"; font.pixelSize: 14 * view.u; font.bold: true }
                Text { text: modelData.email; textFormat: Text.PlainText; color: "#cfe8dc"; font.pixelSize: 12 * view.u }
            }
            MouseArea { id: pick; anchors.fill: parent; onClicked: view.google.choose(modelData.sub) }
        }
    }
    Text {
        width: parent.width
        visible: text.length > 0
        wrapMode: Text.Wrap
        text: view.google ? L10n.localize(view.google.note, L10n.revision) : ""
        textFormat: Text.PlainText
        color: "#FFE500"
        font.pixelSize: 12 * view.u
    }
    AccountField { id: email; objectName: "googleNewEmail"; width: parent.width; u: view.u; placeholder: L10n.text("account.google.new_email", L10n.revision) }
    AccountField { id: name; objectName: "googleNewName"; width: parent.width; u: view.u; placeholder: L10n.text("account.google.new_name", L10n.revision) }
    AccountButton {
        objectName: "googleAddAccount"
        anchors.horizontalCenter: parent.horizontalCenter
        u: view.u
        face: "#0f95e4"
        ink: "white"
        text: L10n.text("account.google.add", L10n.revision)
        onClicked: view.google.addAccount(email.text, name.text)
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 10 * view.u
        AccountButton { objectName: "googleCancel"; u: view.u; face: "#5b6f68"; ink: "white"; text: L10n.text("account.cancel", L10n.revision); onClicked: view.google.cancel() }
        AccountButton { objectName: "googleSimulateError"; u: view.u; face: "#bc1419"; ink: "white"; text: L10n.text("account.google.simulate_error", L10n.revision); onClicked: view.google.simulateError() }
    }
}
