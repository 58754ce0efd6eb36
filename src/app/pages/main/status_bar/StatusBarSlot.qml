import QtQuick
import QtQuick.Controls.Basic
import Skyvane
import Skyvane.Core

// The status bar's place on the flight screen: a 48 px strip across the top, or a side panel.
// Its settings button asks for the main menu.
Item {
    id: root
    property bool vertical: false
    property var connectionState: null
    property var telemetry: null
    property MainController controller: null
    // The user asks for the main menu.
    signal menuRequested()

    Loader {
        id: barLoader
        anchors.fill: parent
        active: root.controller !== null
        sourceComponent: StatusBar {
            objectName: "statusBar"
            controller: root.controller.statusBar
            vertical: root.vertical
            onMenuRequested: root.menuRequested()
        }
    }
}
