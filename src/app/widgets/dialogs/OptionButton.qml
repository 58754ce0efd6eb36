import QtQuick
import QtQuick.Controls.Basic
import Skyvane

// An option tile, 100 px wide: the icon (icon.name), title and subtitle, each shown whole (set
// smaller when long).
SelectableTile {
    id: tile

    width: 100
    implicitHeight: topPadding + bottomPadding + content.implicitHeight

    contentItem: Item {
        Column {
            id: content
            anchors.centerIn: parent
            width: parent.width
            AppIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: tile.icon.name
                size: 24
                color: tile.accentColor
            }
            Item { width: 1; height: 8 }
            Text {
                objectName: "tileTitle"
                width: parent.width
                textFormat: Text.PlainText
                text: tile.text
                // Two lines' room; a longer title is set smaller until all of it fits.
                height: Math.ceil(titleMetrics.height * 2)
                font.pixelSize: 14
                font.weight: tile.titleWeight
                color: tile.titleColor
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.Wrap
                fontSizeMode: Text.Fit
                minimumPixelSize: 8
                FontMetrics { id: titleMetrics; font.pixelSize: 14 }
            }
            Item { width: 1; height: 4 }
            Text {
                objectName: "tileSubtitle"
                width: parent.width
                textFormat: Text.PlainText
                text: tile.subtitle
                // One line's room; a longer subtitle is set smaller.
                height: Math.ceil(subtitleMetrics.height)
                font.pixelSize: 12
                color: tile.subtitleColor
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                fontSizeMode: Text.Fit
                minimumPixelSize: 7
                FontMetrics { id: subtitleMetrics; font.pixelSize: 12 }
            }
        }
    }
}
