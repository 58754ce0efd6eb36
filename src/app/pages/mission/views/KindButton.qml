import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// One kind of the editor's grid: an icon in a circle over its label; the selected kind is tinted
// and outlined in the primary colour.
AbstractButton {
    id: root
    property string iconName
    property string label
    property bool selected: false
    focusPolicy: Qt.NoFocus
    implicitWidth: 96
    implicitHeight: 80
    background: Rectangle {
        radius: 10
        color: root.selected ? Theme.alpha(Theme.primary, 10) : Theme.surface
        border.width: root.selected ? 1.5 : 1
        border.color: root.selected ? Theme.primary : Theme.divider
        Behavior on color { ColorAnimation { duration: 200 } }
    }
    contentItem: ColumnLayout {
        spacing: 6
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 36
            implicitHeight: 36
            radius: 18
            color: root.selected ? Theme.alpha(Theme.primary, 20) : Theme.alpha(Theme.onSurfaceVariant, 10)
            AppIcon {
                anchors.centerIn: parent
                name: root.iconName
                size: 20
                color: root.selected ? Theme.primary : Theme.onSurfaceVariant
            }
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.label
            elide: Text.ElideRight
            maximumLineCount: 1
            font.bold: root.selected
            color: root.selected ? Theme.primary : Theme.onSurface
        }
    }
}
