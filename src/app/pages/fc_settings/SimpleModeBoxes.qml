import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane.Core

// A label over six check boxes "Mode 1" to "Mode 6" in two rows of three, bit n of `mask` each.
ColumnLayout {
    id: boxes
    property string title
    property int mask
    signal toggled(int slot, bool on)

    spacing: 4

    Label {
        textFormat: Text.PlainText
        text: boxes.title
        font.pixelSize: 14
        font.weight: Font.DemiBold
        color: Theme.onSurface
    }
    GridLayout {
        Layout.fillWidth: true
        columns: 3
        columnSpacing: 12
        rowSpacing: 0
        Repeater {
            model: 6
            delegate: CheckBox {
                required property int index
                objectName: boxes.objectName + "Box" + index
                Layout.fillWidth: true
                // Fixed texts, the same in every language.
                text: "Mode " + (index + 1)
                font.pixelSize: 13
                checked: ((boxes.mask >> index) & 1) === 1
                onToggled: {
                    boxes.toggled(index, checked)
                    checked = Qt.binding(() => ((boxes.mask >> index) & 1) === 1)
                }
            }
        }
    }
}
