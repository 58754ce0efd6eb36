import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// A row of a voice page card: the label at the left, `trailing` items at the right, optional
// `below` content (a slider) under them, and a divider above unless it is the first row.
ColumnLayout {
    id: row
    property string label
    property bool first: false
    default property alias trailing: trailingRow.data
    property alias below: belowColumn.data

    Layout.fillWidth: true
    spacing: 0

    Rectangle {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        implicitHeight: 1
        color: Theme.divider
        visible: !row.first
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 10
        Layout.bottomMargin: belowColumn.children.length > 0 ? 0 : 10
        Layout.minimumHeight: 36
        spacing: 12

        Label {
            Layout.fillWidth: true
            text: row.label
            textFormat: Text.PlainText
            font.pixelSize: 15
            color: Theme.onSurface
            elide: Text.ElideRight
        }
        RowLayout {
            id: trailingRow
            spacing: 8
        }
    }

    ColumnLayout {
        id: belowColumn
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.bottomMargin: children.length > 0 ? 8 : 0
        spacing: 0
    }
}
