import QtQuick
import Skyvane
import Skyvane.Core

// A 24 x 24 round marker of the playback map (home, start, end): a filled disc with a 2-pixel
// ring, a light shadow and an icon.
Item {
    id: root
    property color fill
    property color ring
    property string icon
    property color iconColor
    property real iconSize: 16
    width: 24
    height: 24

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 2
        anchors.bottomMargin: -2
        radius: width / 2
        color: Theme.cardShadow
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: root.fill
        border.width: 2
        border.color: root.ring
    }
    AppIcon { anchors.centerIn: parent; name: root.icon; size: root.iconSize; color: root.iconColor }
}
