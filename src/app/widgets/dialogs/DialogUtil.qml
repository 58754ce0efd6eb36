pragma Singleton
import QtQuick
import Skyvane

// Builds and opens an options dialog from code:
//   DialogUtil.showOptionsDialog(anyItemOfTheWindow, contentComponent, title[, width])
// The content (a Component, or a list of them) is created inside the dialog's column. The
// dialog is returned open and is destroyed once closed.
QtObject {
    readonly property Component _dialog: Component { OptionsDialog {} }

    function showOptionsDialog(host, children, title, width) {
        const dialog = _dialog.createObject(host, { title: title, width: width === undefined ? 300 : width })
        const parts = Array.isArray(children) ? children : [children]
        for (const part of parts)
            part.createObject(dialog.contentColumn)
        dialog.closed.connect(function() { dialog.destroy() })
        dialog.open()
        return dialog
    }
}
