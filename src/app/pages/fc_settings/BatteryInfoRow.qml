import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// An information line in a tinted box with an info icon.
Rectangle {
    id: row
    property string text
    Layout.fillWidth: true
    implicitHeight: line.implicitHeight + 20
    radius: 8
    color: Theme.alpha(Theme.onSurfaceVariant, 8)
    RowLayout {
        id: line
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8
        AppIcon { name: "info"; size: 18; color: Theme.onSurfaceVariant }
        Label {
            Layout.fillWidth: true
            text: row.text
            color: Theme.onSurface
            elide: Text.ElideRight
        }
    }
}
