import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// A rounded button with an icon and a label, in the colours it is given.
AbstractButton {
    id: root
    property string iconName
    property color fill: Theme.primary
    property color ink: Theme.onPrimary
    implicitHeight: 40
    implicitWidth: content.implicitWidth + 32
    focusPolicy: Qt.NoFocus
    background: Rectangle {
        radius: 8
        color: root.fill
        opacity: root.pressed ? 0.8 : 1
    }
    contentItem: Item {
        RowLayout {
            id: content
            anchors.centerIn: parent
            spacing: 6
            AppIcon { name: root.iconName; size: 18; color: root.ink }
            Label { text: root.text; color: root.ink; font.weight: Font.Medium }
        }
    }
}
