pragma Singleton
import QtQuick
import Skyvane.Core

// The confirmation question for QML pages, as a promise of the answer:
//   UiDialogs.showConfirmDialog(title, message, { cancelText, confirmText }).then(yes => ...)
// It goes through UiUtil, so the shell's confirmation host shows it like a question from C++;
// with no host the answer is false.
QtObject {
    id: root

    property var _waiting: ({})

    function showConfirmDialog(title, message, options) {
        const o = options || {}
        return new Promise(function(resolve) {
            const id = UiUtil.requestConfirm(title, message, o.cancelText || "", o.confirmText || "")
            root._waiting[id] = resolve
        })
    }

    readonly property Connections _answers: Connections {
        target: UiUtil
        function onConfirmAnswered(id, answer) {
            const resolve = root._waiting[id]
            if (resolve) {
                delete root._waiting[id]
                resolve(answer)
            }
        }
    }
}
