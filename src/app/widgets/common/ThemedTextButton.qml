import QtQuick
import QtQuick.Controls.Basic
import Skyvane.Core

// The theme's text button: primary-coloured label, no fill until pressed or hovered.
Button {
    id: control
    leftPadding: 24
    rightPadding: 24
    topPadding: 14
    bottomPadding: 14
    font.pixelSize: 14
    font.weight: Font.Medium

    contentItem: Label {
        text: control.text
        font: control.font
        color: control.enabled ? Theme.primary : Theme.grey
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: 8
        color: control.down ? Theme.alpha(Theme.primary, 20)
             : control.hovered ? Theme.alpha(Theme.primary, 10) : "transparent"
    }
}
