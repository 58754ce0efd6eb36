import QtQuick
import QtQuick.Controls.Basic
import Skyvane
import Skyvane.Core

// One square control over a map: an icon, a tooltip on hover instead of a label, a tap. An
// active control is filled with the primary colour.
AbstractButton {
    id: root
    property string iconName
    property string tooltip
    property bool isActive: false

    implicitWidth: 32
    implicitHeight: 32
    hoverEnabled: true
    focusPolicy: Qt.NoFocus

    ToolTip.visible: hovered && tooltip.length > 0
    ToolTip.text: tooltip
    ToolTip.delay: 400

    background: Item {
        // The soft shadow below the square.
        Rectangle {
            x: 0
            y: 2
            width: parent.width
            height: parent.height
            radius: 6
            color: Theme.cardShadow
        }
        Rectangle {
            anchors.fill: parent
            radius: 6
            color: root.isActive ? Theme.alpha(Theme.primary, 90) : Theme.surface
            Rectangle {
                // Pressed feedback, following the same corners.
                anchors.fill: parent
                radius: 6
                color: Theme.alpha(root.isActive ? Theme.onPrimary : Theme.primary, 20)
                visible: root.pressed
            }
        }
    }
    contentItem: AppIcon {
        name: root.iconName
        size: 16
        color: root.isActive ? Theme.onPrimary : Theme.primary
    }
}
