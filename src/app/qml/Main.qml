import QtQuick
import QtQuick.Controls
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

    StackView {
        id: stack
        objectName: "navigator"
        anchors.fill: parent
        focus: true

        function pageProps(name, args) { return { routeName: name, routeArguments: args } }

        Keys.onEscapePressed: (event) => {
            // A page may refuse back navigation (the privacy page does).
            if (stack.currentItem && stack.currentItem.allowBack === false)
                return
            Router.back()
        }
    }

    Connections {
        target: Router
        function onPushed(entryId, name, page, args) { stack.push(page, stack.pageProps(name, args)) }
        function onPopped(entryId) { stack.pop() }
        function onReplacedAll(entryId, name, page, args) {
            stack.clear(StackView.Immediate)
            stack.push(page, stack.pageProps(name, args), StackView.Immediate)
        }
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
