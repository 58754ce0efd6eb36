import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// On or off, written the moment it is flipped; the switch shows what the vehicle holds.
ParamEditorFrame {
    id: editor
    trailing: Switch {
        objectName: "paramSwitch"
        checked: editor.field.checked
        onToggled: {
            editor.field.setChecked(checked)
            checked = Qt.binding(() => editor.field.checked)
        }
    }
}
