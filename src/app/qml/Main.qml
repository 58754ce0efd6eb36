import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Skyvane
import Skyvane.Core

// The application shell: the navigator driven by the router, with the toast overlay on top.
ApplicationWindow {
    id: window
    // Opens at 1280x800, or at the whole desktop where that is smaller (a 1024x700 screen).
    width: Math.min(1280, Screen.desktopAvailableWidth > 0 ? Screen.desktopAvailableWidth : 1280)
    height: Math.min(800, Screen.desktopAvailableHeight > 0 ? Screen.desktopAvailableHeight : 800)
    minimumWidth: Math.min(960, width)
    minimumHeight: Math.min(600, height)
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
