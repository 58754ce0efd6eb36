import QtQuick
import Skyvane
import Skyvane.Core

// A white icon button on the video window's dark header or picture.
Item {
    id: button
    property string icon
    property int iconSize: 20
    signal clicked()

    implicitWidth: iconSize + 12
    implicitHeight: iconSize + 12

    AppIcon {
        anchors.centerIn: parent
        name: button.icon
        size: button.iconSize
        color: Theme.onVideo
        opacity: area.pressed ? 0.6 : 1
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
