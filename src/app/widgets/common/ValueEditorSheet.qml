import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Skyvane

// A bottom sheet holding a FloatingTextField. Cancel closes it with no result; OK and Enter only
// emit confirm(): the caller validates, then closes the sheet itself. Each opening starts the
// field again from `value`. On a wide (desktop) window it is a dialog anchored to the bottom
// edge, `dialogWidth` wide, instead of a sheet across the whole width.
Popup {
    id: sheet

    property alias title: editor.title
    property alias value: editor.value
    property alias units: editor.units
    property alias keyboardType: editor.keyboardType
    readonly property alias editor: editor

    signal changed(string text)
    signal confirm()

    // Windows at least this wide show the dialog form.
    property int desktopWidth: 720
    property int dialogWidth: 560
    readonly property bool isDialog: parent ? parent.width >= desktopWidth : false

    parent: T.Overlay.overlay
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? (isDialog ? Math.min(dialogWidth, parent.width - 48) : parent.width) : implicitWidth
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height - (isDialog ? 24 : 0) : 0
    padding: 0
    // Stays above the on-screen keyboard.
    bottomPadding: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0
    background: null

    contentItem: FloatingTextField {
        id: editor
        roundAllCorners: sheet.isDialog
        onChanged: (text) => sheet.changed(text)
        onConfirm: sheet.confirm()
        onCancel: sheet.close()
    }

    onAboutToShow: editor.reset()
    onOpened: editor.field.forceActiveFocus()

    enter: Transition {
        NumberAnimation { property: "y"; from: sheet.parent ? sheet.parent.height : 0; duration: 180; easing.type: Easing.OutCubic }
    }
}
