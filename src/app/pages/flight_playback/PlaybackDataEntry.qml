import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// One value of the playback data panel: a tinted badge with the icon, the label above the value.
// Without a colour of its own it uses the primary colour for the badge and the text colour for
// the value; with one, that colour for both.
RowLayout {
    id: entry
    property string icon
    property string label
    property string value
    property color tint: "transparent"
    readonly property bool tinted: tint.a > 0
    readonly property color badgeColor: tinted ? tint : Theme.primary
    width: 124
    spacing: 6

    Rectangle {
        width: 28
        height: 28
        radius: 6
        color: Theme.alpha(entry.badgeColor, 10)
        AppIcon { anchors.centerIn: parent; name: entry.icon; size: 16; color: entry.badgeColor }
    }
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 0
        Label {
            Layout.fillWidth: true
            text: entry.label
            font.pixelSize: 12
            color: Theme.onSurfaceVariant
            elide: Text.ElideRight
        }
        Label {
            objectName: "entryValue"
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: entry.value
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: entry.tinted ? entry.tint : Theme.onSurface
            elide: Text.ElideRight
        }
    }
}
