import QtQuick
import QtPositioning
import Skyvane
import Skyvane.Core
import Skyvane.Map 1.0

// A marker built by MarkerUtil (aircraft, home, mission pin) placed on a MapView:
//   MapView { MapValueMarker { spec: MarkerUtil.aircraftMarker(position, heading, AppState.aircraftIcon) } }
// The marker is centred on its point; a mission pin's tip is on the point.
MapMarker {
    id: root
    property var spec

    coordinate: spec ? spec.coordinate : QtPositioning.coordinate()
    width: spec ? spec.width : 0
    height: spec ? spec.height : 0
    heading: spec ? spec.heading : 0
    alignment: MapMarker.Center

    // Aircraft: its image at 32 x 32 in a 40 x 40 circle without fill; the whole turns by heading.
    Image {
        visible: root.spec !== undefined && root.spec.kind === 0
        anchors.centerIn: parent
        width: 32
        height: 32
        sourceSize: Qt.size(64, 64)
        source: visible ? root.spec.imageSource : ""
        smooth: true
    }

    // Home: a white disc with a border in the colour, a soft shadow and a house.
    Item {
        visible: root.spec !== undefined && root.spec.kind === 1
        anchors.fill: parent
        Rectangle {
            x: 0; y: 2; width: parent.width; height: parent.height; radius: width / 2
            color: Qt.rgba(0, 0, 0, 0.10)
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: Theme.onPrimary
            border.width: 2
            border.color: parent.visible ? root.spec.color : "transparent"
        }
        AppIcon {
            anchors.centerIn: parent
            name: "home"
            size: 20
            color: parent.visible ? root.spec.color : "transparent"
        }
    }

    // Mission pin: a 40 px pin in the colour with its number, lifted by 20 so the tip is on the point.
    Item {
        visible: root.spec !== undefined && root.spec.kind === 2
        width: parent.width
        height: parent.height
        y: -20
        AppIcon {
            x: 1; y: 1
            name: "place"
            size: 40
            color: Qt.rgba(0, 0, 0, 0.30)
        }
        AppIcon {
            name: "place"
            size: 40
            color: parent.visible ? root.spec.color : "transparent"
        }
        Text {
            x: (parent.width - 20) / 2 + 0.5
            y: 6.5
            width: 20; height: 14
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: parent.visible ? root.spec.label : ""
            color: Qt.rgba(0, 0, 0, 0.80)
            font.pixelSize: 10
            font.bold: true
        }
        Text {
            x: (parent.width - 20) / 2
            y: 6
            width: 20; height: 14
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: parent.visible ? root.spec.label : ""
            color: Theme.onPrimary
            font.pixelSize: 10
            font.bold: true
        }
    }
}
