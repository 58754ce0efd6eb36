import QtQuick
import QtQuick.Controls.Basic
import Skyvane

// A mode tile, 100 px wide: the icon (icon.name), then the whole title on up to two lines, set
// smaller when it is long.
SelectableTile {
    id: tile

    width: 100
    implicitHeight: topPadding + bottomPadding + content.implicitHeight

    contentItem: Item {
        Column {
            id: content
            anchors.centerIn: parent
            width: parent.width
            spacing: 8
            AppIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: tile.icon.name
                size: 24
                color: tile.accentColor
            }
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
        }
    }
}
