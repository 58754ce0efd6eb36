import QtQuick
import QtQuick.Controls.Basic
import Skyvane
import Skyvane.Core

// The flight screen (route "/home"): the status bar and the map stack in one of three
// arrangements, switched live by the settings: bar across the top, bar down the left side, or
// bar down the right side.
Page {
    id: page
    objectName: "mainView"
    required property MainController controller
    property string routeName
    property var routeArguments
    // The home page is the root of the navigation; back asks the controller.
    readonly property bool allowBack: controller.onWillPop()

    // Once the services are up the status bar and the map cover the whole page: a background
    // under them would only cost a software renderer a full-window fill per frame.
    background: Rectangle {
        color: Theme.background
        visible: !page.controller.servicesReady
    }

    // Until the services are up: a progress indicator, or the reason they are not.
    Item {
        anchors.fill: parent
        visible: !page.controller.servicesReady
        BusyIndicator {
            objectName: "mainProgress"
            anchors.centerIn: parent
            running: parent.visible && page.controller.initError.length === 0
            visible: running
        }
        Label {
            objectName: "mainInitError"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 560)
            visible: page.controller.initError.length > 0
            text: page.controller.initError
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            color: Theme.error
            font.pixelSize: 16
        }
    }

    Loader {
        id: content
        anchors.fill: parent
        active: page.controller.servicesReady
        sourceComponent: MainContent { controller: page.controller }
    }

    UpdateDialogHost {
        objectName: "updateDialogHost"
        service: page.controller.versionService
    }
}
