import QtQuick
import QtQuick.Templates as T
import Skyvane.Core

// An on/off switch in an accent colour (the theme's primary unless set).
T.Switch {
    id: control
    property color accent: Theme.primary

    implicitWidth: 48
    implicitHeight: 28
    padding: 0

    indicator: Rectangle {
        width: 44
        height: 24
        x: control.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        radius: 12
        color: control.checked ? control.accent : Theme.inputBorder

        Rectangle {
            width: 20
            height: 20
            radius: 10
            y: 2
            x: control.checked ? parent.width - width - 2 : 2
            color: Theme.surface
            Behavior on x { NumberAnimation { duration: 120 } }
        }
    }
}
