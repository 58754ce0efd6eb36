import QtQuick
import QtQuick.Controls.Basic
import Skyvane
import Skyvane.Core
import Skyvane.Map
import QtPositioning

// The planning map: tiles, the route through every item but RTL, landing approach lines, loiter
// circles, the ground device, the aircraft and one pin per item hanging below its point.
Rectangle {
    id: root
    required property MissionPlanningController controller
    readonly property TelemetryService telemetryService: controller.telemetry
    color: "#E0E0E0"

    MapView {
        id: view
        objectName: "missionMap"
        anchors.fill: parent
        controller: root.controller.mapController
        // Read once, when the map is built.
        initialCenter: root.controller.center
        initialZoom: root.controller.zoom
        minZoom: MapUtil.minZoomFor(AppState.mapSource)
        maxZoom: MapUtil.maxZoomFor(AppState.mapSource)
        backgroundColor: "#E0E0E0"
        focus: true
        onTapped: (position, coordinate) => root.controller.onMapTap(coordinate)

        Repeater {
            model: MapUtil.layersForSource(AppState.mapSource, root.controller.isVectorMap)
            MapTileLayer { source: modelData }
        }

        MapPolyline {
            objectName: "routeLine"
            visible: root.controller.waypointCount > 0
            path: root.controller.routePath
            color: Theme.alpha(Theme.primary, 80)
            lineWidth: 3
        }
        Repeater {
            objectName: "approachLines"
            model: root.controller.approachLines
            MapPolyline {
                required property var modelData
                path: modelData.path
                lineWidth: modelData.width
                color: Theme.alpha(Theme.error, 50)
            }
        }
        Repeater {
            objectName: "loiterCircles"
            model: root.controller.loiterCircles
            MapCircle {
                required property var modelData
                center: modelData.center
                radius: modelData.radius
                color: Theme.alpha(Theme.primary, 20)
                borderColor: Theme.alpha(Theme.primary, 80)
                borderWidth: 2
            }
        }

        MapMarker {
            objectName: "deviceMarker"
            visible: root.controller.hasCurrentLocation
            coordinate: root.controller.currentLocation
            width: 40
            height: 40
            Rectangle {
                anchors.fill: parent
                radius: 20
                color: Theme.alpha(Theme.primary, 20)
                border.width: 2
                border.color: Theme.primary
                AppIcon { anchors.centerIn: parent; name: "home"; size: 20; color: Theme.primary }
            }
        }
        MapMarker {
            objectName: "aircraftMarker"
            visible: root.telemetryService !== null && root.telemetryService.isPositionValid
            coordinate: root.telemetryService ? root.telemetryService.telemetryData.position : QtPositioning.coordinate()
            heading: root.telemetryService ? root.telemetryService.telemetryData.heading : 0
            width: 40
            height: 40
            AppIcon { anchors.centerIn: parent; name: "flight"; size: 24; color: Theme.primary }
        }

        Repeater {
            objectName: "missionPins"
            model: root.controller.waypointModel
            MapMarker {
                id: pin
                required property int index
                required property int command
                required property var position
                required property bool placed
                // RTL has no pin; nor has an item without a (valid) position.
                readonly property bool hasPin: command !== 20 && placed
                objectName: "pin" + index
                coordinate: position
                alignment: MapMarker.BottomCenter
                width: hasPin ? 40 : 0
                height: hasPin ? 50 : 0
                gesturesEnabled: hasPin
                onTapped: root.controller.focusWaypoint(index)
                onPanStarted: root.controller.startDraggingWaypoint(index)
                onPanUpdated: (position, coordinate, delta) => root.controller.updateDraggingWaypoint(delta.x, delta.y, index)
                onPanEnded: root.controller.endDraggingWaypoint()
                MissionPin { anchors.fill: parent; visible: pin.hasPin; number: pin.index + 1 }
            }
        }
    }
}
