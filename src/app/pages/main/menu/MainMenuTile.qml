import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// One tile of the main menu: icon, a title of up to two lines (long English titles wrap instead of
// being cut at 400 px) and a one-line subtitle. A dimmed tile stays tappable.
AbstractButton {
    id: tile
    property string iconName
    property string title
    property string subtitle
    property bool dimmed: false

    hoverEnabled: true
    background: Rectangle {
        radius: 10
        color: Theme.surface
        opacity: tile.dimmed ? 0.7 : 1.0
        border.color: tile.hovered ? Theme.primary : Theme.divider
        border.width: 1
    }
    contentItem: RowLayout {
        spacing: 10
        opacity: tile.dimmed ? 0.5 : 1.0
        AppIcon {
            Layout.leftMargin: 12
            Layout.alignment: Qt.AlignVCenter
            name: tile.iconName
            size: 26
            color: Theme.primary
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.rightMargin: 8
            Layout.alignment: Qt.AlignVCenter
            spacing: 2
            Label {
                objectName: "tileTitle"
                Layout.fillWidth: true
                text: tile.title
                color: Theme.onSurface
                font.pixelSize: 14
                font.weight: Font.DemiBold
                lineHeight: 0.95
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Label {
                objectName: "tileSubtitle"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: tile.subtitle
                color: Theme.onSurfaceVariant
                font.pixelSize: 11
                maximumLineCount: 1
                elide: Text.ElideRight
            }
        }
    }
}
