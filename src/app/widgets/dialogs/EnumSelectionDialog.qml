import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Skyvane
import Skyvane.Core

// Picks one named value of a parameter: three columns of "value: label" tiles, the one in
// force highlighted. A tap closes the dialog and hands the value over (the one in force too).
Dialog {
    id: dialog
    objectName: "enumSelectionDialog"
    property ParamField field
    // The value when the dialog opened: the highlighted tile and the direct entry's start.
    property real openedValue: 0

    signal chosen(real value)
    signal directInputRequested(real openedValue)

    function show(f) {
        field = f
        openedValue = f.value
        open()
    }

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.max(320, parent.width * 0.5) : 480
    padding: 12
    background: Rectangle { radius: 16; color: Theme.surface }
    header: ParamDialogTitle {
        title: dialog.field ? dialog.field.name : ""
        onDirectInput: {
            dialog.close()
            dialog.directInputRequested(dialog.openedValue)
        }
        onClose: dialog.close()
    }
    contentItem: GridView {
        id: grid
        objectName: "optionGrid"
        implicitHeight: Math.min(contentHeight, dialog.parent ? dialog.parent.height * 0.5 : 400)
        clip: true
        cellWidth: width / 3
        cellHeight: 48
        model: dialog.field ? dialog.field.options : []
        delegate: ParamOptionTile {
            required property var modelData
            required property int index
            objectName: "option" + index
            width: grid.cellWidth - 6
            text: modelData.text
            selected: Math.trunc(dialog.openedValue) === modelData.value
            onClicked: {
                dialog.close()
                dialog.chosen(modelData.value)
            }
        }
        ScrollBar.vertical: ScrollBar {}
    }
}
