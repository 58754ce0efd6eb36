import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// One live value of the battery tab: icon, label and value in the value's colour.
Rectangle {
    id: tile
    property string icon
    property string label
    property string value
    property string note
    property color valueColor: Theme.onSurface

    implicitHeight: column.implicitHeight + 24
    radius: 10
    color: Theme.alpha(Theme.onSurfaceVariant, 8)

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 12
        spacing: 4
        AppIcon { name: tile.icon; size: 24; color: tile.valueColor }
        Label {
            Layout.fillWidth: true
            text: tile.label
            font.pixelSize: 12
            color: Theme.onSurfaceVariant
            elide: Text.ElideRight
        }
        Label {
            objectName: "tileValue"
            Layout.fillWidth: true
            text: tile.value
            font.pixelSize: 20
            font.bold: true
            color: tile.valueColor
            elide: Text.ElideRight
        }
        Label {
            Layout.fillWidth: true
            visible: tile.note.length > 0
            text: tile.note
            font.pixelSize: 11
            color: Theme.onSurfaceVariant
            elide: Text.ElideRight
        }
    }
}
