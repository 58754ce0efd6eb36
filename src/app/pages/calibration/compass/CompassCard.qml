import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// A white card of the compass page: a header (icon in its colour, title, an optional item at the
// end) above its body. The border takes the accent at 30 % when one is given.
Rectangle {
    id: card
    property string icon
    property string title
    property color iconColor: Theme.primary
    property color accent: "transparent"
    property alias headerEnd: endSlot.data
    default property alias body: bodyColumn.data

    implicitHeight: column.implicitHeight + 32
    radius: Theme.cardRadius
    color: Theme.surface
    border.width: 1
    border.color: accent.a > 0 ? Theme.alpha(accent, 30) : Theme.divider

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            AppIcon { name: card.icon; size: 22; color: card.iconColor }
            Label {
                Layout.fillWidth: true
                text: card.title
                font.pixelSize: 16
                font.weight: Font.DemiBold
                color: Theme.onSurface
                elide: Text.ElideRight
            }
            Item {
                id: endSlot
                implicitWidth: childrenRect.width
                implicitHeight: childrenRect.height
            }
        }
        ColumnLayout {
            id: bodyColumn
            Layout.fillWidth: true
            spacing: 10
        }
    }
}
