import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// One of the documented values, picked from a list; a value the documentation does not name
// reads "Unknown (n)" until another is picked.
ParamEditorFrame {
    id: editor
    trailing: ChoiceBox {
        objectName: "paramChoice"
        implicitWidth: 220
        model: editor.field.options
        textRole: "text"
        currentIndex: {
            const options = editor.field.options
            for (let i = 0; i < options.length; ++i)
                if (options[i].value === editor.field.wholeValue)
                    return i
            return -1
        }
        displayText: currentIndex < 0 ? editor.field.valueLabel : currentText
        onActivated: index => editor.field.submit(editor.field.options[index].value)
    }
}
