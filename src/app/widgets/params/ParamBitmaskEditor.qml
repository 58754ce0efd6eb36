import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The named bits of a mask, each a check box written the moment it is ticked; bits the
// documentation does not name are kept as they are. The whole value is shown beside the title.
ParamEditorFrame {
    id: editor
    property int columns: 2
    trailing: Label {
        objectName: "paramMaskValue"
        text: editor.field.text
        font.pixelSize: 13
        color: Theme.onSurfaceVariant
    }
    body: GridLayout {
        columns: editor.columns
        columnSpacing: 12
        rowSpacing: 0
        Repeater {
            model: editor.field.bits
            delegate: CheckBox {
                required property var modelData
                objectName: "paramBit" + modelData.value
                Layout.fillWidth: true
                text: modelData.text
                font.pixelSize: 12
                checked: editor.field.value, editor.field.bitSet(modelData.value)
                onToggled: {
                    editor.field.toggleBit(modelData.value)
                    checked = Qt.binding(() => (editor.field.value, editor.field.bitSet(modelData.value)))
                }
            }
        }
    }
}
