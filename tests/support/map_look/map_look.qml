import QtQuick
import QtPositioning
import Skyvane
import Skyvane.Core
import Skyvane.Map 1.0

// The map component over the loopback tile server, with a long track, a mission, a loiter circle
// and the markers of the flight screen. Shown by skyvane-map-look.
Item {
    id: root
    width: 1280
    height: 800
    property string tileUrl
    property var center: QtPositioning.coordinate(39.9042, 116.4074)
    property var mission: [QtPositioning.coordinate(39.9100, 116.3950), QtPositioning.coordinate(39.9120, 116.4150),
                           QtPositioning.coordinate(39.8990, 116.4200), QtPositioning.coordinate(39.8970, 116.3990)]

    MapView {
        id: map
        objectName: "map"
        anchors.fill: parent
        initialCenter: root.center
        initialZoom: 15
        minZoom: 1
        maxZoom: 18
        MapTileLayer { urlTemplate: root.tileUrl; minZoom: 1; maxZoom: 18 }
        MapPolyline { objectName: "track"; color: MarkerUtil.trackLineColor(Theme.primary); lineWidth: 3 }
        MapPolyline { path: root.mission; color: "#FFFF9800"; lineWidth: 3; dashPattern: [8, 4] }
        MapCircle {
            center: root.mission[1]; radius: 80
            color: Theme.alpha(Theme.primary, 20); borderColor: Theme.alpha(Theme.primary, 80); borderWidth: 2
        }
        Repeater {
            model: root.mission.length
            MapValueMarker { spec: MarkerUtil.waypointMarker(root.mission[index], index + 1, index === 1) }
        }
        MapValueMarker { spec: MarkerUtil.currentPositionMarker(root.center, Theme.primary) }
        MapValueMarker { objectName: "aircraft"; spec: MarkerUtil.aircraftMarker(QtPositioning.coordinate(39.9060, 116.4100), 45, "style1") }
    }
}
