import QtQuick
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The editor that fits a field: its type picks the switch, the list, the bit mask or the number.
Loader {
    id: loader
    required property ParamField field
    property string title: field.name
    // Columns of a bit mask's check boxes.
    property int columns: 2

    Layout.fillWidth: true
    sourceComponent: {
        switch (loader.field.type) {
        case ParamField.Switch: return switchEditor
        case ParamField.Choice: return loader.field.options.length > 0 ? choiceEditor : numberEditor
        case ParamField.Bitmask: return loader.field.bits.length > 0 ? maskEditor : numberEditor
        default: return numberEditor
        }
    }
    Component { id: switchEditor; ParamSwitchEditor { field: loader.field; title: loader.title } }
    Component { id: choiceEditor; ParamChoiceEditor { field: loader.field; title: loader.title } }
    Component { id: maskEditor; ParamBitmaskEditor { field: loader.field; title: loader.title; columns: loader.columns } }
    Component { id: numberEditor; ParamNumberEditor { field: loader.field; title: loader.title } }
}
