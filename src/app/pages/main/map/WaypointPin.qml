import QtQuick
import Skyvane
import Skyvane.Core

// A numbered mission pin whose tip lies on the marker's point: red for the current item, orange
// for the others.
Item {
    id: root
    property int seq: 0
    property bool current: false

    Item {
        // Shifted up by 20 inside the 40 x 40 marker: the pin's tip is on the point.
        width: 40
        height: 40
        y: -20
        AppIcon {
            x: 1
            y: 1
            name: "place"
            size: 40
            color: Theme.markerShadow
        }
        AppIcon {
            name: "place"
            size: 40
            color: root.current ? Theme.currentWaypoint : Theme.waypoint
        }
        Text {
            x: 10
            y: 6
            width: 20
            height: 14
            text: String(root.seq)
            color: Theme.onPrimary
            font.pixelSize: 10
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            style: Text.Raised
            styleColor: Theme.markerLabelShade
        }
    }
}
