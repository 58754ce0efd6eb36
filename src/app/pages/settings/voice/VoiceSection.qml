import QtQuick
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// One section of the voice page: a heading above a card whose rows are separated by thin lines
// (each row item after the first draws its own divider with `VoiceRow`).
ColumnLayout {
    id: section
    property string title
    property string icon
    default property alias rows: cardColumn.data

    spacing: 8

    SectionHeader {
        title: section.title
        icon: section.icon
    }

    Rectangle {
        Layout.fillWidth: true
        implicitHeight: cardColumn.implicitHeight
        radius: Theme.cardRadius
        color: Theme.surface
        border.color: Theme.divider

        ColumnLayout {
            id: cardColumn
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 0
        }
    }
}
