import QtQuick
import QtQuick.Controls.Basic
import Skyvane
import Skyvane.Core

// The editors a card opens, chosen by the parameter's documentation: the enum dialog for named
// values, the bit-mask dialog for named bits, the numeric sheet for every other parameter. Both
// dialogs hand over to a sheet for typing the whole number.
Item {
    id: editors
    required property ParametersController controller
    // The field the open sheet writes, and whether the sheet takes a whole number.
    property ParamField sheetField: null
    property bool sheetWhole: false

    function open(name, kind) {
        const field = controller.editField(name)
        if (kind === "enum")
            enumDialog.show(field)
        else if (kind === "bitmask")
            bitmaskDialog.show(field)
        else
            openSheet(field, field.name, field.text, editors.controller.sheetUnits(field), false)
    }
    function openSheet(field, title, text, units, whole) {
        sheetField = field
        sheetWhole = whole
        sheet.title = title
        sheet.value = text
        sheet.units = units.length > 0 ? units : null
        sheet.keyboardType = whole ? FloatingTextField.Number : FloatingTextField.Decimal
        sheet.open()
    }
    function openDirect(field, openedValue, labelKey) {
        openSheet(field, field.name + " - " + I18n.t(labelKey), String(BitmaskMath.whole(openedValue)), "", true)
    }

    EnumSelectionDialog {
        id: enumDialog
        onChosen: (value) => editors.controller.submitValue(field, value)
        onDirectInputRequested: (openedValue) => editors.openDirect(field, openedValue,
                                                                      "parameter.dialog.enum_input_label")
    }

    BitmaskSelectionDialog {
        id: bitmaskDialog
        onToggled: (value) => editors.controller.submitValue(field, value)
        onDirectInputRequested: (openedValue) => editors.openDirect(field, openedValue,
                                                                      "parameter.dialog.bitmask_input_label")
    }

    ValueEditorSheet {
        id: sheet
        objectName: "valueSheet"
        onConfirm: {
            const accepted = editors.sheetWhole ? editors.controller.submitWhole(editors.sheetField, sheet.editor.text)
                                                : editors.controller.submitNumber(editors.sheetField, sheet.editor.text)
            if (accepted)
                sheet.close()
        }
    }
}
