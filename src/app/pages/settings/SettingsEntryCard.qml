import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// One entry of the settings hub: icon, title, an optional summary line (`summary` holds its
// items) and a trailing chevron. A tap anywhere on the card emits `tapped`.
ItemDelegate {
    id: card
    property string glyph
    property string title
    default property alias summary: summaryRow.data

    signal tapped()

    Layout.fillWidth: true
    padding: 16
    onClicked: card.tapped()

    background: Rectangle {
        radius: Theme.cardRadius
        color: card.down ? Theme.alpha(Theme.primary, 5) : Theme.surface
        border.color: Theme.divider
    }

    contentItem: RowLayout {
        spacing: 16

        Rectangle {
            Layout.preferredWidth: 40
            Layout.preferredHeight: 40
            radius: 10
            color: Theme.alpha(Theme.primary, 10)
            AppIcon { anchors.centerIn: parent; name: card.glyph; size: 22; color: Theme.primary }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            Label {
                objectName: "entryTitle"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: card.title
                font.pixelSize: 16
                font.weight: Font.Medium
                color: Theme.onSurface
                elide: Text.ElideRight
            }

            RowLayout {
                id: summaryRow
                Layout.fillWidth: true
                visible: children.length > 0
                spacing: 8
            }
        }

        AppIcon { name: "chevron_right"; size: 24; color: Theme.grey }
    }
}
