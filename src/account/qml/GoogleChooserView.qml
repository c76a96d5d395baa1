import QtQuick

// The Google sign-in stand-in: the development server's accounts, "Add account…", "Cancel" and
// "Simulate error".
AccountPanel {
    id: view
    property QtObject google
    title: "Choose an account"
    visible: google ? google.visible : false

    Text {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: "to continue to Ludo (development sign-in)"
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
        text: view.google ? view.google.note : ""
        textFormat: Text.PlainText
        color: "#FFE500"
        font.pixelSize: 12 * view.u
    }
    AccountField { id: email; objectName: "googleNewEmail"; width: parent.width; u: view.u; placeholder: "E-mail of a new account" }
    AccountField { id: name; objectName: "googleNewName"; width: parent.width; u: view.u; placeholder: "Name of a new account" }
    AccountButton {
        objectName: "googleAddAccount"
        anchors.horizontalCenter: parent.horizontalCenter
        u: view.u
        face: "#0f95e4"
        ink: "white"
        text: "Add account\u2026"
        onClicked: view.google.addAccount(email.text, name.text)
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 10 * view.u
        AccountButton { objectName: "googleCancel"; u: view.u; face: "#5b6f68"; ink: "white"; text: "Cancel"; onClicked: view.google.cancel() }
        AccountButton { objectName: "googleSimulateError"; u: view.u; face: "#bc1419"; ink: "white"; text: "Simulate error"; onClicked: view.google.simulateError() }
    }
}
