import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Skyvane

// A bottom sheet holding a FloatingTextField. Cancel closes it with no result; OK and Enter only
// emit confirm(): the caller validates, then closes the sheet itself. Each opening starts the
// field again from `value`.
Popup {
    id: sheet

    property alias title: editor.title
    property alias value: editor.value
    property alias units: editor.units
    property alias keyboardType: editor.keyboardType
    readonly property alias editor: editor

    signal changed(string text)
    signal confirm()

    parent: T.Overlay.overlay
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? parent.width : implicitWidth
    x: 0
    y: parent ? parent.height - height : 0
    padding: 0
    // Stays above the on-screen keyboard.
    bottomPadding: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0
    background: null

    contentItem: FloatingTextField {
        id: editor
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
