import QtQuick
import QtQuick.Controls.Basic
import Skyvane
import Skyvane.Core

// A round icon button (side panels, list entries, title bars), with a tooltip on hover.
AbstractButton {
    id: root
    property string iconName
    property string tooltip
    property color ink: Theme.primary
    property int iconSize: 22
    implicitWidth: iconSize + 16
    implicitHeight: iconSize + 16
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    ToolTip.visible: hovered && tooltip.length > 0
    ToolTip.text: tooltip
    ToolTip.delay: 400
    background: Rectangle {
        radius: width / 2
        color: root.pressed ? Theme.alpha(root.ink, 20) : root.hovered ? Theme.alpha(root.ink, 10) : "transparent"
    }
    contentItem: AppIcon { name: root.iconName; size: root.iconSize; color: root.ink }
}
