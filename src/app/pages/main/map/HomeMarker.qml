import QtQuick
import Skyvane
import Skyvane.Core

// The flight screen's home: a white disc with a coloured ring and a house.
Item {
    id: root
    property color color: Theme.primary

    Rectangle {
        // Soft shadow, offset 2 down.
        anchors.centerIn: parent
        anchors.verticalCenterOffset: 2
        width: 36
        height: 36
        radius: 18
        color: Theme.cardShadow
    }
    Rectangle {
        anchors.centerIn: parent
        width: 36
        height: 36
        radius: 18
        color: Theme.surface
        border.width: 2
        border.color: root.color
        AppIcon { anchors.centerIn: parent; name: "home"; size: 20; color: root.color }
    }
}
