import QtQuick
import QtQuick.Controls.Basic
import Skyvane

// A mode tile, 100 px wide: the icon (icon.name), then the title on one line, cut with an ellipsis.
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
                text: tile.text
                font.pixelSize: 14
                font.weight: tile.titleWeight
                color: tile.titleColor
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
}
