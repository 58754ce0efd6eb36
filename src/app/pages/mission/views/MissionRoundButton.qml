import QtQuick
import QtQuick.Controls.Basic
import Skyvane
import Skyvane.Core

// A small round button over the planner map, with an optional tooltip.
AbstractButton {
    id: root
    property string iconName
    property string tooltip
    implicitWidth: 42
    implicitHeight: 42
    hoverEnabled: true
    focusPolicy: Qt.NoFocus
    ToolTip.visible: hovered && tooltip.length > 0
    ToolTip.text: tooltip
    ToolTip.delay: 400
    background: Rectangle {
        radius: 21
        color: root.pressed ? Qt.darker(Theme.primary, 1.2) : Theme.primary
        Rectangle { z: -1; x: 0; y: 2; width: parent.width; height: parent.height; radius: 21; color: Theme.cardShadow }
    }
    contentItem: AppIcon { name: root.iconName; size: 20; color: Theme.onPrimary }
}
