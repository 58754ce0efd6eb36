import QtQuick
import QtQuick.Controls.Basic

// A number tile, 52 x 46 px: the text over a small subtitle, scaled down together (never up)
// until both fit; nothing is cut.
SelectableTile {
    id: tile

    readonly property real contentScale: Math.min(1,
        availableWidth / Math.max(1, content.implicitWidth),
        availableHeight / Math.max(1, content.implicitHeight))

    width: 52
    height: 46
    padding: 2

    contentItem: Item {
        Column {
            id: content
            objectName: "numberContent"
            anchors.centerIn: parent
            scale: tile.contentScale
            Text {
                objectName: "tileTitle"
                anchors.horizontalCenter: parent.horizontalCenter
                textFormat: Text.PlainText
                text: tile.text
                font.pixelSize: 15
                font.weight: tile.titleWeight
                lineHeight: 1.0
                color: tile.titleColor
            }
            Text {
                objectName: "tileSubtitle"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: text.length > 0
                textFormat: Text.PlainText
                text: tile.subtitle
                font.pixelSize: 10
                lineHeight: 1.0
                color: tile.subtitleColor
            }
        }
    }
}
