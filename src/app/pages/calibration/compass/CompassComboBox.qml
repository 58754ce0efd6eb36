import QtQuick
import QtQuick.Controls.Basic
import Skyvane.Core

// A list choice of the compass page, drawn like the page's input fields.
ComboBox {
    id: control
    implicitHeight: 36
    background: Rectangle {
        radius: 6
        color: Theme.inputFill
        border.color: control.activeFocus ? Theme.primary : Theme.inputBorder
    }
}
