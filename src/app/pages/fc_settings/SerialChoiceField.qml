import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// One drop-down of a serial port card: a label with a help icon, and the table's entries. The
// selection follows the vehicle: a pick is handed on and the box shows the old entry again until
// the write is confirmed. Without a selected entry it shows `fallback` ("Unknown", "Unknown (n)").
ColumnLayout {
    id: box
    required property string label
    required property string tooltip
    required property var options
    required property int selectedIndex
    required property string fallback
    signal chosen(int index)

    spacing: 6

    RowLayout {
        spacing: 4
        Label {
            text: box.label
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
        AppIcon {
            objectName: "serialHelp"
            name: "help_outline"
            size: 16
            color: Theme.hint
            HoverHandler { id: hover }
            ToolTip.visible: hover.hovered
            ToolTip.text: box.tooltip
            ToolTip.delay: 300
        }
    }
    ChoiceBox {
        objectName: "serialChoice"
        Layout.fillWidth: true
        model: box.options
        textRole: "label"
        currentIndex: box.selectedIndex
        displayText: currentIndex < 0 ? box.fallback : currentText
        onActivated: index => {
            box.chosen(index)
            currentIndex = Qt.binding(() => box.selectedIndex)
        }
    }
}
