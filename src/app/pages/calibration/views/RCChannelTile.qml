import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// One channel of the radio calibration: name and value, the travel bar with the measured marks,
// the REV chip and, once ranges are kept, the numbers.
Rectangle {
    id: tile
    required property int index
    required property string name
    required property color tint
    required property double value
    required property double minimum
    required property double maximum
    required property double trim
    required property bool reversed
    required property double progress
    property bool showMarkers
    property bool showDetails
    signal reverseClicked()

    objectName: "channelTile_" + index
    radius: 8
    color: Theme.surface
    border.color: Theme.divider

    function mark(v) { return Math.max(0, Math.min(1, (v - 1000) / 1000)) * 0.7 * width }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 8
        spacing: 4
        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: tile.name
                color: tile.tint
                font.pixelSize: 12
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }
            Label {
                objectName: "channelValue"
                text: Math.round(tile.value)
                font.pixelSize: 12
                color: Theme.onSurface
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 4
                radius: 2
                color: Theme.alpha(Theme.grey, 30)
                Rectangle { width: parent.width * tile.progress; height: parent.height; radius: 2; color: tile.tint }
            }
            Rectangle {
                objectName: "revChip"
                implicitWidth: rev.implicitWidth + 10
                implicitHeight: rev.implicitHeight + 4
                radius: 4
                color: tile.reversed ? Theme.alpha(Theme.warning, 10) : "transparent"
                border.color: tile.reversed ? Theme.warning : Theme.grey
                Label {
                    id: rev
                    anchors.centerIn: parent
                    text: "REV"
                    font.pixelSize: 10
                    color: tile.reversed ? Theme.warning : Theme.grey
                }
                MouseArea { anchors.fill: parent; onClicked: tile.reverseClicked() }
            }
        }
        Label {
            visible: tile.showDetails && tile.minimum <= tile.maximum
            Layout.fillWidth: true
            textFormat: Text.StyledText
            font.pixelSize: 9
            text: "<font color='" + Theme.error + "'>Min:" + Math.round(tile.minimum) + "</font>  "
                  + "<font color='" + Theme.primary + "'>Trim:" + Math.round(tile.trim) + "</font>  "
                  + "<font color='" + Theme.error + "'>Max:" + Math.round(tile.maximum) + "</font>"
        }
        Item { Layout.fillHeight: true }
    }

    // Measured marks over the bar: minimum and maximum red, trim blue.
    Item {
        anchors.fill: parent
        visible: tile.showMarkers
        Rectangle { visible: tile.minimum !== 3000; x: tile.mark(tile.minimum); y: 28; width: 1; height: 6; color: Theme.error }
        Rectangle { visible: tile.maximum !== 0; x: tile.mark(tile.maximum); y: 28; width: 1; height: 6; color: Theme.error }
        Rectangle { visible: tile.trim !== 1500; x: tile.mark(tile.trim); y: 28; width: 1; height: 6; color: Theme.primary }
    }
}
