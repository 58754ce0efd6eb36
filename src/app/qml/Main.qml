import QtQuick
import QtQuick.Controls
import Skyvane
import Skyvane.Core

// The application shell: the navigator driven by the router, with the toast overlay on top.
ApplicationWindow {
    id: window
    width: 1280
    height: 800
    minimumWidth: 960
    minimumHeight: 600
    visible: true
    title: "Skyvane"
    color: Theme.background

    required property string initialRoute

    RouteNavigator {
        id: stack
        objectName: "navigator"
        anchors.fill: parent
        focus: true
        router: Router
    }

    // Floating video windows, above every page.
    VideoWindowLayer {
        objectName: "videoWindows"
        anchors.fill: parent
        z: 500
    }

    Toasts {
        id: toasts
        objectName: "toasts"
        anchors.fill: parent
        z: 1000
    }

    ConfirmDialogHost {
        id: confirmations
        objectName: "confirmations"
        anchors.fill: parent
    }

    Component.onCompleted: Router.offAllNamed(initialRoute)
}
