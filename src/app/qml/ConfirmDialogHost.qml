import QtQuick
import Skyvane
import Skyvane.Core

// Shows each yes/no question UiUtil announces (from C++ or from UiDialogs) as a ConfirmDialog
// and hands the answer back. Questions asked while one is open stack above it.
Item {
    id: host

    // The most recent dialog still open (tests look at it).
    property var current: null

    Component.onCompleted: UiUtil.attachConfirmHost()
    Component.onDestruction: UiUtil.detachConfirmHost()

    Component {
        id: dialogComponent
        ConfirmDialog {}
    }

    Connections {
        target: UiUtil
        function onConfirmRequested(id, title, message, cancelText, confirmText) {
            const props = { title: title, message: message }
            if (cancelText.length > 0) props.cancelText = cancelText
            if (confirmText.length > 0) props.confirmText = confirmText
            const dialog = dialogComponent.createObject(host, props)
            dialog.answered.connect(function(yes) { UiUtil.answerConfirm(id, yes) })
            dialog.closed.connect(function() {
                if (host.current === dialog) host.current = null
                dialog.destroy()
            })
            host.current = dialog
            dialog.open()
        }
    }
}
