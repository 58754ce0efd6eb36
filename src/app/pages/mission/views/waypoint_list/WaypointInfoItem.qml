import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// One value of a list entry: icon, label, ": " and the value on one line.
RowLayout {
    id: root
    property string icon
    property string label
    property string value
    spacing: 4
    AppIcon { name: root.icon; size: 14; color: Theme.primary }
    Label {
        Layout.fillWidth: true
        text: root.label + ": " + root.value
        font.pixelSize: 12
        color: Theme.onSurfaceVariant
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
