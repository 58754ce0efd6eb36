import QtQuick
import QtQuick.Controls.Basic
import Skyvane
import Skyvane.Core

// A plan item's pin: its number in a badge above a location pin.
Item {
    id: root
    property int number
    implicitWidth: 40
    implicitHeight: 50

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        y: 0
        width: 24
        height: 24
        radius: 12
        color: Theme.primary
        border.color: "white"
        border.width: 1.5
        Label {
            anchors.centerIn: parent
            text: root.number
            color: "white"
            font.pixelSize: 12
            font.bold: true
        }
    }
    AppIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        name: "location_on"
        size: 24
        color: Theme.primary
    }
}
