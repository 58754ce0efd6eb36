import QtQuick
import QtQuick.Controls.Basic
import Skyvane.Core

// A drop-down list in the look of the text fields.
ComboBox {
    id: combo
    background: Rectangle {
        implicitHeight: 40
        radius: Theme.buttonRadius
        color: Theme.inputFill
        border.width: combo.activeFocus ? 1.5 : 1
        border.color: combo.activeFocus ? Theme.primary : Theme.inputBorder
    }
}
