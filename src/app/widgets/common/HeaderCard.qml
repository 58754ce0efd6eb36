import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane.Core

// A white card with a header row (icon in a tinted square, title, actions at the end) and a
// column of content below it.
Rectangle {
    id: card
    property string icon
    property string title
    property color tint: Theme.primary
    default property alias body: bodyColumn.data
    property alias actions: actionRow.data

    implicitHeight: column.implicitHeight + 32
    radius: Theme.cardRadius
    color: Theme.surface
    border.color: Theme.divider

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Rectangle {
                width: 40
                height: 40
                radius: 10
                color: Theme.alpha(card.tint, 10)
                AppIcon { anchors.centerIn: parent; name: card.icon; size: 22; color: card.tint }
            }
            Label {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: card.title
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: Theme.onSurface
                elide: Text.ElideRight
            }
            Row {
                id: actionRow
                spacing: 8
            }
        }
        ColumnLayout {
            id: bodyColumn
            Layout.fillWidth: true
            spacing: 12
            visible: children.length > 0
        }
    }
}
