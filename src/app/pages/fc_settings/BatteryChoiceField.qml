import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// A label above a drop-down of ParamOption rows. Disabled: dimmed, empty and closed. A value that
// is not among the rows shows an empty selection; a failed choice shows `value` again.
ColumnLayout {
    id: root
    property string label
    property var options: []
    property int value: 0
    property bool active: true
    signal chosen(int key)

    function indexOfValue() {
        if (!root.active)
            return -1
        for (let i = 0; i < root.options.length; ++i)
            if (root.options[i].value === root.value)
                return i
        return -1
    }
    function showValue() { box.currentIndex = Qt.binding(indexOfValue) }

    spacing: 6
    Label {
        text: root.label
        font.pixelSize: 13
        font.weight: Font.Medium
        color: Theme.onSurface
        opacity: root.active ? 1 : 0.5
    }
    ChoiceBox {
        id: box
        objectName: "choice"
        Layout.fillWidth: true
        enabled: root.active
        model: root.active ? root.options : []
        textRole: "label"
        currentIndex: root.indexOfValue()
        displayText: currentIndex < 0 ? "" : currentText
        onActivated: index => {
            const key = root.options[index].value
            root.showValue()
            root.chosen(key)
        }
    }
}
