import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// One element in the list: its name (strong while enabled) and its on/off switch.
ItemDelegate {
    id: row
    required property var item
    signal selected
    signal toggled

    objectName: "osdItemRow_" + item.name
    height: 44
    padding: 0
    leftPadding: 16
    rightPadding: 8
    onClicked: row.selected()

    contentItem: RowLayout {
        spacing: 8
        Label {
            Layout.fillWidth: true
            text: row.item.name
            elide: Text.ElideRight
            font.pixelSize: 14
            font.weight: row.item.enabled ? Font.DemiBold : Font.Normal
            color: row.item.enabled ? Theme.primary : Theme.onSurfaceVariant
        }
        ThemedSwitch {
            objectName: "osdItemSwitch_" + row.item.name
            accent: Theme.editFill
            checked: row.item.enabled
            onToggled: {
                row.toggled()
                // Shows the vehicle's value again: it changes once the vehicle confirms.
                checked = Qt.binding(() => row.item.enabled)
            }
        }
    }
    background: Rectangle {
        color: row.pressed ? Theme.divider : Theme.surface
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.divider }
    }
}
