import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// One tappable card of the calibration hub: icon tile, bold title over its description, chevron.
ItemDelegate {
    id: card
    property string iconName
    property string title
    property string description

    padding: 16
    background: Rectangle {
        radius: Theme.cardRadius
        color: card.down ? Theme.alpha(Theme.primary, 10) : Theme.surface
        border.color: Theme.divider
    }
    contentItem: RowLayout {
        spacing: 16
        Rectangle {
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            radius: 12
            color: Theme.alpha(Theme.primary, 10)
            AppIcon { anchors.centerIn: parent; name: card.iconName; size: 28; color: Theme.primary }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                Layout.fillWidth: true
                text: card.title
                font.bold: true
                font.pixelSize: 16
                color: Theme.onSurface
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                text: card.description
                color: Theme.onSurfaceVariant
                wrapMode: Text.WordWrap
            }
        }
        AppIcon { name: "chevron_right"; size: 24; color: Theme.onSurfaceVariant }
    }
}
