import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// A filled button with an icon before its label, in a given colour (the primary colour unless set).
Button {
    id: control
    property string iconName
    property color tint: Theme.primary
    property bool outlined: false

    leftPadding: 18
    rightPadding: 18
    topPadding: 10
    bottomPadding: 10
    font.pixelSize: 14
    font.weight: Font.Medium

    contentItem: RowLayout {
        spacing: 6
        AppIcon {
            visible: control.iconName !== ""
            name: control.iconName
            size: 18
            color: control.outlined ? (control.enabled ? control.tint : Theme.grey) : Theme.onPrimary
        }
        Label {
            text: control.text
            font: control.font
            color: control.outlined ? (control.enabled ? control.tint : Theme.grey) : Theme.onPrimary
            elide: Text.ElideRight
        }
    }
    background: Rectangle {
        implicitHeight: 40
        radius: 8
        color: control.outlined ? (control.down ? Theme.alpha(control.tint, 10) : "transparent")
             : !control.enabled ? Theme.grey : control.down ? Qt.darker(control.tint, 1.15) : control.tint
        border.width: control.outlined ? 1 : 0
        border.color: control.enabled ? control.tint : Theme.grey
    }
}
