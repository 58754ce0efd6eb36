import QtQuick
import QtQuick.Controls.Basic
import QtPositioning
import Skyvane
import Skyvane.Core
import Skyvane.Map

// Plays a recorded flight on the map: the whole track, home, start and end, the aircraft at the
// current point; the control bar below the map and the draggable data panel beside it.
Page {
    id: page
    objectName: "flightPlaybackView"
    required property FlightPlaybackController controller
    property string routeName
    property var routeArguments
    readonly property real panelX: controller.panelPosition
    readonly property bool panelLeft: panelX <= 0

    background: Rectangle { color: Theme.background }

    // The flight id is the route argument.
    Component.onCompleted: controller.load(routeArguments)
    Binding { target: page.controller; property: "screenWidth"; value: page.width }

    BusyIndicator {
        objectName: "playbackLoading"
        anchors.centerIn: parent
        running: page.controller.isLoading
        visible: running
        palette.dark: Theme.primary
    }
    Label {
        objectName: "noTrackLabel"
        anchors.centerIn: parent
        visible: !page.controller.isLoading && page.controller.trackPointCount === 0
        text: I18n.t("flight.playback.no_data")
        color: Theme.onSurfaceVariant
    }

    Loader {
        id: mapArea
        objectName: "playbackMapArea"
        active: !page.controller.isLoading && page.controller.trackPointCount > 0
        x: page.panelLeft ? 280 : 0
        width: page.panelLeft ? page.width - 280 : page.panelX
        height: page.height - 50
        sourceComponent: Item {
            MapView {
                id: map
                objectName: "playbackMap"
                anchors.fill: parent
                controller: page.controller.mapController
                initialCenter: page.controller.initialCenter.isValid ? page.controller.initialCenter
                                                                     : QtPositioning.coordinate(0, 0)
                initialZoom: 15
                minZoom: MapUtil.minZoomFor(AppState.mapSource)
                maxZoom: MapUtil.maxZoomFor(AppState.mapSource)
                backgroundColor: "#E0E0E0"

                Repeater {
                    model: MapUtil.layersForSource(AppState.mapSource, AppState.useVectorMap)
                    MapTileLayer { source: modelData }
                }
                MapPolyline {
                    objectName: "playbackTrack"
                    path: page.controller.trackPoints
                    color: Theme.alpha(Theme.primary, 80)
                    lineWidth: 2
                }
                MapMarker {
                    objectName: "homeMarker"
                    coordinate: page.controller.startPosition
                    width: 24; height: 24
                    PlaybackPointMarker {
                        fill: Theme.surface; ring: Theme.primary
                        icon: "home"; iconSize: 14.4; iconColor: Theme.primary
                    }
                }
                MapMarker {
                    objectName: "startMarker"
                    coordinate: page.controller.initialCenter
                    width: 24; height: 24
                    PlaybackPointMarker {
                        fill: Theme.alpha(Theme.primary, 80); ring: Theme.surface
                        icon: "play_arrow"; iconColor: Theme.surface
                    }
                }
                MapMarker {
                    objectName: "endMarker"
                    coordinate: page.controller.endPosition
                    width: 24; height: 24
                    PlaybackPointMarker {
                        fill: Theme.alpha(Theme.error, 80); ring: Theme.surface
                        icon: "stop"; iconColor: Theme.surface
                    }
                }
                MapValueMarker {
                    objectName: "aircraftMarker"
                    spec: MarkerUtil.aircraftMarker(page.controller.currentPosition, page.controller.markerHeading)
                }
            }

            // Follow the aircraft.
            Rectangle {
                id: follow
                objectName: "followButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.rightMargin: 16
                anchors.bottomMargin: 20
                width: followRow.implicitWidth + 20
                height: 36
                radius: 8
                color: Theme.surface
                border.color: Theme.divider
                readonly property color tint: page.controller.followAircraft ? Theme.primary : Theme.onSurfaceVariant
                Row {
                    id: followRow
                    anchors.centerIn: parent
                    spacing: 6
                    AppIcon { anchors.verticalCenter: parent.verticalCenter; name: "flight"; size: 18; color: follow.tint }
                    Label { anchors.verticalCenter: parent.verticalCenter; text: I18n.t("flight.playback.follow"); color: follow.tint }
                }
                MouseArea { anchors.fill: parent; onClicked: page.controller.toggleFollowAircraft() }
            }
        }
    }

    FlightPlaybackPanel {
        objectName: "playbackPanel"
        visible: mapArea.active
        controller: page.controller
        x: page.panelX
        height: page.height
        Behavior on x { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
    }

    FlightPlaybackControls {
        objectName: "playbackControls"
        visible: mapArea.active
        controller: page.controller
        x: page.panelLeft ? 300 : 0
        y: page.height - 50
        width: page.panelLeft ? page.width - 300 : page.panelX
        height: 50
        Behavior on x { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
        Behavior on width { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }
    }
}
