import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// A flat card with rounded corners: the title in the primary colour above the content.
Rectangle {
    id: root
    property string title
    default property alias content: body.data
    implicitHeight: body.implicitHeight + 24
    radius: 12
    color: Theme.surface
    border.color: Theme.divider

    ColumnLayout {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 12
        spacing: 10
        Label {
            text: root.title
            color: Theme.primary
            font.pixelSize: 15
            font.weight: Font.Medium
        }
    }
}
