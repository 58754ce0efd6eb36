import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The flight screen.
PlaceholderPage {
    objectName: "homePage"

    // Until the flight screen and its main menu exist: a way to the connection page and a line
    // showing whether the link is up.
    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12
        Label {
            objectName: "homeLinkStatus"
            Layout.alignment: Qt.AlignHCenter
            readonly property var link: Services.connectionState
            text: link && link.isConnected
                  ? I18n.t("connection.settings.status_connected") + " (" + link.connectionType + ")"
                  : I18n.t("connection.settings.status_disconnected")
            color: link && link.isConnected ? Theme.primary : Theme.grey
            font.pixelSize: 16
        }
        ThemedRaisedButton {
            objectName: "homeConnectionButton"
            Layout.alignment: Qt.AlignHCenter
            text: I18n.t("connection.settings.title")
            onClicked: Router.toNamed("/settings/connection")
        }
    }
}
