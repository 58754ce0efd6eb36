import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// One card of the more-data dialog: the card's icon and title in the primary colour, a divider,
// then its values flowing into as many rows as needed (or the sensor chips).
Rectangle {
    id: card
    required property MoreDataSection section
    signal copyRequested(string text)

    readonly property int gap: 8
    // Values are 120 to 180 px wide and share a row evenly.
    readonly property int perRow: Math.max(1, Math.floor((flow.width + gap) / (120 + gap)))
    readonly property real itemWidth: Math.min(180, (flow.width - (perRow - 1) * gap) / perRow)
    // A value with a copy button takes the widest place, so a whole coordinate fits beside it.
    readonly property real wideWidth: Math.max(itemWidth, Math.min(180, (flow.width - gap) / 2))

    function levelColor(level) {
        switch (level) {
        case MoreDataController.Good: return Theme.success
        case MoreDataController.Caution: return Theme.warning
        case MoreDataController.Bad: return Theme.critical
        default: return Theme.onSurface
        }
    }

    implicitHeight: column.implicitHeight + 24
    radius: Theme.cardRadius
    color: Theme.background
    border.color: Theme.divider

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            AppIcon { name: card.section.icon; size: 20; color: Theme.primary }
            Label {
                objectName: "cardTitle"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: card.section.title
                color: Theme.primary
                font.pixelSize: 15
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.divider }

        Flow {
            id: flow
            Layout.fillWidth: true
            spacing: card.gap
            Repeater {
                model: card.section
                Loader {
                    id: cell
                    required property string label
                    required property string value
                    required property string icon
                    required property int level
                    required property string copyValue
                    required property int index
                    sourceComponent: card.section.sensors ? chip : item
                    Component {
                        id: item
                        MoreDataItem {
                            objectName: "moreDataItem_" + card.section.sectionId + "_" + cell.index
                            width: cell.copyValue.length > 0 ? card.wideWidth : card.itemWidth
                            label: cell.label
                            value: cell.value
                            icon: cell.icon
                            valueColor: card.levelColor(cell.level)
                            copyValue: cell.copyValue
                            onCopyRequested: card.copyRequested(cell.copyValue)
                        }
                    }
                    Component {
                        id: chip
                        SensorChip {
                            objectName: "sensorChip_" + cell.index
                            width: card.itemWidth
                            label: cell.label
                            stateText: cell.value
                            healthy: cell.level === MoreDataController.Good
                        }
                    }
                }
            }
        }
    }
}
