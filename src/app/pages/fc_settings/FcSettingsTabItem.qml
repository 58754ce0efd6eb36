import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// One entry of the settings page's navigation column: icon tile, title over a one-line
// description; the selected entry has a bar at its left edge, a tinted background, a filled tile,
// its title in the accent colour and a chevron.
ItemDelegate {
    id: item
    property string iconName
    property string title
    property string description
    property bool selected: false

    leftPadding: 14
    rightPadding: 10
    topPadding: 10
    bottomPadding: 10
    background: Rectangle {
        color: item.selected ? Theme.alpha(Theme.primary, 10) : (item.down ? Theme.alpha(Theme.primary, 5) : "transparent")
        Rectangle {
            objectName: "selectionBar"
            visible: item.selected
            width: 3
            height: parent.height
            color: Theme.primary
        }
    }
    contentItem: RowLayout {
        spacing: 10
        Rectangle {
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
            radius: 8
            color: item.selected ? Theme.settingsAccent : Theme.alpha(Theme.settingsAccent, 10)
            AppIcon {
                anchors.centerIn: parent
                name: item.iconName
                size: 18
                color: item.selected ? Theme.onPrimary : Theme.settingsAccent
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Label {
                Layout.fillWidth: true
                text: item.title
                font.pixelSize: 13
                font.weight: item.selected ? Font.DemiBold : Font.Normal
                color: item.selected ? Theme.settingsAccent : Theme.onSurface
                elide: Text.ElideRight
            }
            Label {
                Layout.fillWidth: true
                text: item.description
                font.pixelSize: 11
                color: Theme.grey
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
        AppIcon {
            visible: item.selected
            name: "chevron_right"
            size: 18
            color: Theme.settingsAccent
        }
    }
}
