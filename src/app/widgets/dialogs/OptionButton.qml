import QtQuick
import QtQuick.Controls.Basic
import Skyvane

// An option tile, 100 px wide: the icon (icon.name), title and subtitle.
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
                text: tile.text
                font.pixelSize: 14
                font.weight: tile.titleWeight
                color: tile.titleColor
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
            }
            Item { width: 1; height: 4 }
            Text {
                objectName: "tileSubtitle"
                width: parent.width
                text: tile.subtitle
                font.pixelSize: 12
                color: tile.subtitleColor
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
            }
        }
    }
}
