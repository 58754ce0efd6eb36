import QtQuick
import QtQuick.Controls.Basic
import Skyvane
import Skyvane.Core
import Skyvane.Map

// The flight screen's map: tiles of the chosen source, then the flown track, the mission (in
// AUTO), the home marker and the aircraft (while its position is valid). Until the camera exists
// and the services are up it shows a progress indicator, or the reason there is no map.
Rectangle {
    id: root
    required property MainController controller
    readonly property MapViewController map: controller.mapViewController
    readonly property MapState mapState: map.mapState
    readonly property TelemetryData telemetry: controller.telemetry
    readonly property bool showMap: mapState.mapController !== null && controller.mapReady
    // Under a shown map nothing of this fill is seen: the map draws its own background where no
    // tile covers it, and a software renderer would still test every pixel of it each frame.
    color: showMap ? "transparent" : Theme.surface

    BusyIndicator {
        anchors.centerIn: parent
        running: !root.showMap && root.map.initError.length === 0
        visible: running
    }
    Label {
        objectName: "mapInitError"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 560)
        visible: !root.showMap && root.map.initError.length > 0
        text: root.map.initError
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        color: Theme.error
    }

    Loader {
        id: mapLoader
        anchors.fill: parent
        active: root.showMap
        sourceComponent: MapView {
            id: view
            objectName: "flightMap"
            controller: root.mapState.mapController
            // Read once, when the map is built.
            initialCenter: root.mapState.center
            initialZoom: root.mapState.zoom
            minZoom: MapUtil.minZoomFor(AppState.mapSource)
            maxZoom: MapUtil.maxZoomFor(AppState.mapSource)
            backgroundColor: Theme.mapBackground
            focus: true
            onLongPressed: (position, coordinate) => root.map.onMapLongPress(coordinate)

            Repeater {
                model: MapUtil.layersForSource(AppState.mapSource, AppState.useVectorMap)
                MapTileLayer { source: modelData }
            }

            MapPolyline {
                id: trackLine
                objectName: "trackLine"
                color: MarkerUtil.trackLineColor(AppState.trackLineColor)
                lineWidth: root.map.trackLineWidth
            }
            TrackLineFeed {
                telemetry: root.telemetry
                polyline: trackLine
            }

            MapPolyline {
                objectName: "missionLine"
                visible: root.map.missionLineVisible
                path: root.map.missionPins.path
                color: Theme.waypoint
                lineWidth: 3
                dashPattern: [8, 4]
            }
            Repeater {
                objectName: "missionPins"
                model: root.map.missionVisible ? root.map.missionPins : null
                MapMarker {
                    required property var position
                    required property int seq
                    required property bool current
                    coordinate: position
                    width: 40
                    height: 40
                    WaypointPin { anchors.fill: parent; seq: parent.seq; current: parent.current }
                }
            }

            MapMarker {
                objectName: "homeMarker"
                coordinate: root.mapState.homePosition
                width: 40
                height: 40
                HomeMarker { anchors.fill: parent; color: Theme.primary }
            }
            MapMarker {
                objectName: "aircraftMarker"
                visible: root.map.aircraftVisible
                coordinate: root.telemetry.position
                heading: root.telemetry.heading
                width: 40
                height: 40
                AircraftIcon { anchors.fill: parent; imageSource: root.map.aircraftImage }
            }
        }
    }
}
