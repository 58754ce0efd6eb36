import QtQuick
import QtQuick.Controls.Basic
import Skyvane
import Skyvane.Core

// The status bar's place on the flight screen: a 48 px strip across the top, or a side panel.
// The settings button opens `mainMenu`; until the main menu exists it offers the connection and
// calibration pages.
Item {
    id: root
    property bool vertical: false
    property var connectionState: null
    property var telemetry: null
    property MainController controller: null
    property Component mainMenu: null

    Loader {
        id: barLoader
        anchors.fill: parent
        active: root.controller !== null
        sourceComponent: StatusBar {
            objectName: "statusBar"
            controller: root.controller.statusBar
            vertical: root.vertical
            onMenuRequested: root.openMenu()
        }
    }

    Loader { id: menuLoader; objectName: "mainMenuSlot"; anchors.fill: parent }

    Menu {
        id: interimMenu
        objectName: "interimMenu"
        x: root.vertical ? 12 : root.width - width - 12
        y: root.vertical ? root.height - height - 150 : root.height
        MenuItem {
            objectName: "homeConnectionButton"
            text: I18n.t("connection.settings.title")
            onTriggered: Router.toNamed("/settings/connection")
        }
        MenuItem {
            objectName: "homeCalibrationButton"
            text: I18n.t("page.fc_calibration.title")
            onTriggered: Router.toNamed("/fc_calibration")
        }
    }

    function openMenu() {
        if (mainMenu === null) {
            interimMenu.open()
            return
        }
        menuLoader.sourceComponent = null
        menuLoader.sourceComponent = mainMenu
    }
}
