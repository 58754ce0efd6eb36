import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// One setting row: title (semi-bold) with an optional dimmed subtitle, the control (the tile's
// child) at the end, centred on the row.
Item {
    id: tile
    property string title
    property string subtitle
    default property alias control: holder.data

    Layout.fillWidth: true
    implicitHeight: Math.max(texts.implicitHeight, holder.height)

    Item {
        id: holder
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }

    ColumnLayout {
        id: texts
        anchors.left: parent.left
        anchors.right: holder.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Label {
            Layout.fillWidth: true
            text: tile.title
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Theme.onSurface
            wrapMode: Text.WordWrap
        }
        Label {
            Layout.fillWidth: true
            visible: tile.subtitle.length > 0
            textFormat: Text.PlainText
            text: tile.subtitle
            font.pixelSize: 12
            color: Theme.onSurfaceVariant
            wrapMode: Text.WordWrap
        }
    }
}
