import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane.Core

// A text field with its label above and a hint inside; `edited` follows every user edit.
ColumnLayout {
    id: labeled
    property string label
    property string hint
    property alias text: input.text
    property bool numeric: false
    readonly property alias input: input
    signal edited(string text)
    spacing: 6
    Label {
        text: labeled.label
        font.pixelSize: 13
        color: Theme.onSurfaceVariant
    }
    TextField {
        id: input
        Layout.fillWidth: true
        placeholderText: labeled.hint
        placeholderTextColor: Theme.hint
        color: Theme.onSurface
        selectByMouse: true
        inputMethodHints: labeled.numeric ? (Qt.ImhDigitsOnly | Qt.ImhNoPredictiveText) : Qt.ImhNoAutoUppercase
        leftPadding: 12
        background: Rectangle {
            radius: Theme.buttonRadius
            color: Theme.inputFill
            border.width: input.activeFocus ? 1.5 : 1
            border.color: input.activeFocus ? Theme.primary : Theme.inputBorder
        }
        onTextEdited: labeled.edited(text)
    }
}
