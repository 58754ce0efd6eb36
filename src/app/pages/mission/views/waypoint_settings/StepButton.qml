import QtQuick
import QtQuick.Controls.Basic
import Skyvane
import Skyvane.Core

// The minus or plus of a slider row; grey while disabled.
AbstractButton {
    id: root
    property string iconName
    implicitWidth: 36
    implicitHeight: 36
    focusPolicy: Qt.NoFocus
    background: Rectangle {
        radius: 18
        color: root.enabled ? (root.pressed ? Theme.alpha(Theme.primary, 30) : Theme.alpha(Theme.primary, 12))
                            : Theme.alpha(Theme.grey, 15)
    }
    contentItem: AppIcon { name: root.iconName; size: 20; color: root.enabled ? Theme.primary : Theme.grey }
}
