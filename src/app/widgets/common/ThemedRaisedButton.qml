import QtQuick
import QtQuick.Controls.Basic
import Skyvane.Core

// The theme's raised button: primary fill, white label, a soft primary shadow.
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
        color: Theme.onPrimary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Item {
        Rectangle {
            anchors.fill: parent
            anchors.topMargin: 1
            radius: 8
            color: Theme.alpha(Theme.primary, 30)
        }
        Rectangle {
            anchors.fill: parent
            anchors.bottomMargin: 1
            radius: 8
            color: !control.enabled ? Theme.grey : control.down ? Theme.tertiary : Theme.primary
        }
    }
}
