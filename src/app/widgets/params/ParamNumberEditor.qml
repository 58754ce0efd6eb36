import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// A number typed in: the text stays as typed while the vehicle reports (the field is editing),
// and is checked and written on Enter or when the entry loses focus. The field asks before
// writing outside the documented range.
ParamEditorFrame {
    id: editor
    trailing: TextField {
        objectName: "paramNumber"
        implicitWidth: 140
        text: editor.field.text
        horizontalAlignment: TextInput.AlignRight
        inputMethodHints: editor.field.type === ParamField.Real ? Qt.ImhFormattedNumbersOnly : Qt.ImhDigitsOnly
        color: editor.field.isOutOfRange(Number(text)) && text !== "" ? Theme.error : Theme.onSurface
        selectByMouse: true
        rightPadding: units.visible ? units.implicitWidth + 16 : 10
        background: Rectangle {
            radius: Theme.buttonRadius
            color: Theme.inputFill
            border.width: parent.activeFocus ? 1.5 : 1
            border.color: parent.activeFocus ? Theme.primary : Theme.inputBorder
        }
        Label {
            id: units
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            visible: text !== ""
            text: editor.field.units
            font.pixelSize: 11
            color: Theme.hint
            elide: Text.ElideRight
            width: Math.min(implicitWidth, 70)
        }
        onTextEdited: {
            editor.field.editing = true
            editor.field.text = text
        }
        onEditingFinished: if (editor.field.editing) editor.field.submitText(text)
    }
}
