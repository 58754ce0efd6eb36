import QtQuick
import QtQuick.Controls.Basic
import Skyvane.Core

// The common look of the option dialogs' tiles: a rounded box with a 1 px border, coloured by
// whether it stands for the value in force, and a press tint clipped to the same corners.
// Tapping always runs onClicked, selected or not.
AbstractButton {
    id: tile

    property bool selected: false
    property string subtitle

    readonly property color accentColor: selected ? Theme.primary : Theme.onSurfaceVariant
    readonly property color titleColor: selected ? Theme.primary : Theme.strongText
    readonly property color subtitleColor: selected ? Theme.alpha(Theme.primary, 70) : Theme.onSurfaceVariant
    readonly property int titleWeight: selected ? Font.DemiBold : Font.Normal

    padding: 8

    background: Rectangle {
        objectName: "tileBox"
        radius: 8
        color: tile.selected ? Theme.alpha(Theme.primary, 10) : Theme.alpha(Theme.grey, 5)
        border.width: 1
        border.color: tile.selected ? Theme.primary : Theme.alpha(Theme.grey, 20)

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Theme.alpha(Theme.primary, 12)
            opacity: tile.down ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 120 } }
        }
    }
}
