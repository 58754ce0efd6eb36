import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Skyvane
import Skyvane.Core

// Turns the named bits of a parameter on and off: two columns of "bit: label" tiles. It stays
// open: every tap flips one bit of its own working value (the parameter's value when it opened,
// bits the table does not name included) and hands the whole new value over at once.
Dialog {
    id: dialog
    objectName: "bitmaskSelectionDialog"
    property ParamField field
    property real openedValue: 0
    property real workingValue: 0

    signal toggled(real value)
    signal directInputRequested(real openedValue)

    function show(f) {
        field = f
        openedValue = f.value
        workingValue = BitmaskMath.whole(f.value)
        open()
    }

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: parent ? Math.max(320, parent.width * 0.6) : 560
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
        objectName: "bitGrid"
        implicitHeight: Math.min(contentHeight, dialog.parent ? dialog.parent.height * 0.7 - 80 : 400)
        clip: true
        cellWidth: width / 2
        cellHeight: 48
        model: dialog.field ? dialog.field.bits : []
        delegate: ParamOptionTile {
            required property var modelData
            required property int index
            objectName: "bit" + index
            width: grid.cellWidth - 6
            text: modelData.text
            selected: BitmaskMath.isSet(dialog.workingValue, modelData.value)
            onClicked: {
                dialog.workingValue = BitmaskMath.toggled(dialog.workingValue, modelData.value)
                dialog.toggled(dialog.workingValue)
            }
        }
        ScrollBar.vertical: ScrollBar {}
    }
}
