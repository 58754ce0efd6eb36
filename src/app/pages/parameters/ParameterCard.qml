import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// One parameter: name and kind, its description in two lines at most, the value as the list
// writes it, the range and the units of a plain number. A tap asks for its editor.
ItemDelegate {
    id: card
    required property int index
    required property string name
    required property string description
    required property string valueText
    required property string kind
    required property string rangeText
    required property string units

    signal tapped(string name, string kind)

    objectName: "card_" + name
    padding: 12
    background: Rectangle {
        color: card.pressed ? Theme.alpha(Theme.editFill, 10) : Theme.surface
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.divider }
    }
    onClicked: tapped(name, kind)

    contentItem: ColumnLayout {
        spacing: 6
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Label {
                text: card.name
                font.weight: Font.Bold
                color: Theme.onSurface
                elide: Text.ElideRight
                Layout.maximumWidth: card.availableWidth * 0.6
            }
            AppIcon {
                objectName: "kindIcon"
                name: card.kind === "enum" ? "list" : card.kind === "bitmask" ? "checklist" : "edit"
                size: 16
                color: Theme.editFill
            }
            Item { Layout.fillWidth: true }
        }
        Label {
            Layout.fillWidth: true
            visible: card.description.length > 0
            text: card.description
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: 13
            color: Theme.onSurfaceVariant
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Rectangle {
                objectName: "valueChip"
                radius: 12
                color: Theme.alpha(Theme.editFill, 12)
                implicitWidth: valueLabel.implicitWidth + 20
                implicitHeight: valueLabel.implicitHeight + 8
                Layout.maximumWidth: card.availableWidth * 0.7
                Label {
                    id: valueLabel
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, parent.width - 20)
                    text: card.valueText
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.weight: Font.Medium
                    color: Theme.editFill
                }
            }
            Label {
                objectName: "rangeText"
                visible: card.rangeText.length > 0
                text: card.rangeText
                font.pixelSize: 12
                color: Theme.onSurfaceVariant
            }
            Item { Layout.fillWidth: true }
            Rectangle {
                objectName: "unitsChip"
                visible: card.units.length > 0
                radius: 10
                color: Theme.alpha(Theme.onSurfaceVariant, 10)
                implicitWidth: unitsLabel.implicitWidth + 16
                implicitHeight: unitsLabel.implicitHeight + 6
                Label {
                    id: unitsLabel
                    anchors.centerIn: parent
                    text: card.units
                    font.pixelSize: 12
                    color: Theme.onSurfaceVariant
                }
            }
        }
    }
}
