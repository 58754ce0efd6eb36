import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The playback screen's side panel: header (back, title, play/pause) and drag handle, then the
// flight's totals and the current point's values. Dragged between the screen's edges; the
// controller decides where it rests.
Rectangle {
    id: panel
    required property FlightPlaybackController controller
    readonly property var c: controller
    readonly property bool handleFirst: c.panelPosition > c.screenWidth / 2
    width: 300
    color: "transparent"

    function bandColor(band) {
        return band === FlightPlaybackController.Good ? Theme.primary
             : band === FlightPlaybackController.Middle ? Theme.tertiary : Theme.error
    }

    component PanelDrag: DragHandler {
        property real lastX: 0
        property real lastVelocity: 0
        target: null
        xAxis.enabled: true
        yAxis.enabled: false
        onActiveChanged: {
            if (active) {
                lastX = centroid.scenePosition.x
            } else {
                panel.c.snapPanel(lastVelocity)
            }
        }
        onCentroidChanged: {
            if (!active)
                return
            const x = centroid.scenePosition.x
            lastVelocity = centroid.velocity.x
            panel.c.updatePanelPosition(x - lastX)
            lastX = x
        }
    }

    Rectangle {
        // Card with a light shadow behind the column.
        x: panel.handleFirst ? 20 : 0
        width: 280
        height: parent.height
        color: Theme.surface
        Rectangle {
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            x: panel.handleFirst ? -1 : parent.width
            width: 1
            color: Theme.cardShadow
        }

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            // Header.
            Item {
                objectName: "panelHeader"
                Layout.fillWidth: true
                Layout.preferredHeight: 40
                PanelDrag {}
                RowLayout {
                    anchors.fill: parent
                    anchors.rightMargin: 4
                    spacing: 4
                    ToolButton {
                        background: Item {}
                        objectName: "backButton"
                        Layout.preferredWidth: 36
                        contentItem: AppIcon { name: "arrow_back"; size: 20; color: Theme.onSurface }
                        onClicked: Router.back()
                    }
                    AppIcon { name: "flight"; size: 18; color: Theme.primary }
                    Label {
                        text: I18n.t("flight.playback.title")
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: Theme.onSurface
                    }
                    Item { Layout.fillWidth: true }
                    AppIcon { name: "drag_indicator"; size: 18; color: Theme.onSurfaceVariant }
                    ToolButton {
                        background: Item {}
                        objectName: "panelPlayButton"
                        Layout.preferredWidth: 36
                        contentItem: AppIcon {
                            name: panel.c.isPlaying ? "pause" : "play_arrow"
                            size: 22
                            color: Theme.primary
                        }
                        onClicked: panel.c.togglePlayback()
                    }
                }
            }
            Rectangle { Layout.fillWidth: true; height: 1; color: Theme.divider }

            ScrollView {
                Layout.fillWidth: true
                Layout.fillHeight: true
                contentWidth: availableWidth
                clip: true

                ColumnLayout {
                    x: 12
                    width: 256
                    spacing: 10

                    Item { height: 2 }
                    PlaybackSectionTitle { text: I18n.t("flight.playback.basic_info") }
                    GridLayout {
                        columns: 2
                        columnSpacing: 8
                        rowSpacing: 10
                        PlaybackDataEntry { icon: "timer"; label: I18n.t("flight.playback.flight_time"); value: panel.c.totalTimeText }
                        PlaybackDataEntry { icon: "timeline"; label: I18n.t("flight.playback.flight_distance"); value: panel.c.recordDistance.toFixed(1) + " m" }
                        PlaybackDataEntry { icon: "height"; label: I18n.t("flight.playback.max_altitude"); value: panel.c.recordMaxAltitude.toFixed(1) + " m" }
                        PlaybackDataEntry { icon: "speed"; label: I18n.t("flight.playback.max_speed"); value: panel.c.recordMaxSpeed.toFixed(1) + " km/h" }
                    }

                    PlaybackSectionTitle { text: I18n.t("flight.playback.realtime_data") }
                    GridLayout {
                        columns: 2
                        columnSpacing: 8
                        rowSpacing: 10
                        PlaybackDataEntry { icon: "height"; label: I18n.t("flight.playback.altitude"); value: panel.c.formatQuantity(panel.c.currentAltitude, 1, " m") }
                        PlaybackDataEntry { icon: "height"; label: I18n.t("flight.playback.relative_altitude"); value: panel.c.formatQuantity(panel.c.currentRelativeAltitude, 1, " m") }
                        PlaybackDataEntry { icon: "speed"; label: I18n.t("flight.playback.ground_speed"); value: panel.c.formatQuantity(panel.c.currentGroundSpeed, 1, " km/h") }
                        PlaybackDataEntry { objectName: "airSpeedEntry"; icon: "speed"; label: I18n.t("flight.playback.air_speed"); value: panel.c.formatQuantity(panel.c.currentAirSpeed, 1, " km/h") }
                        PlaybackDataEntry { icon: "swap_vert"; label: I18n.t("flight.playback.vertical_speed"); value: panel.c.formatQuantity(panel.c.currentVerticalSpeed, 1, " m/s") }
                        PlaybackDataEntry { objectName: "headingEntry"; icon: "explore"; label: I18n.t("flight.playback.heading"); value: panel.c.formatHeading(panel.c.currentHeading) }
                        PlaybackDataEntry { icon: "rotate_left"; label: I18n.t("flight.playback.pitch"); value: panel.c.formatQuantity(panel.c.currentPitch, 1, "°") }
                        PlaybackDataEntry { icon: "rotate_right"; label: I18n.t("flight.playback.roll"); value: panel.c.formatQuantity(panel.c.currentRoll, 1, "°") }
                        PlaybackDataEntry {
                            icon: "battery_charging_full"; label: I18n.t("flight.playback.battery_voltage")
                            value: panel.c.formatQuantity(panel.c.currentBatteryVoltage, 2, " V")
                            tint: panel.bandColor(panel.c.batteryBand(panel.c.currentBatteryRemaining))
                        }
                        PlaybackDataEntry { icon: "flash_on"; label: I18n.t("flight.playback.battery_current"); value: panel.c.formatQuantity(panel.c.currentBatteryCurrent, 2, " A") }
                        PlaybackDataEntry {
                            objectName: "batteryEntry"
                            icon: "battery_charging_full"; label: I18n.t("flight.playback.battery_remaining")
                            value: panel.c.currentBatteryRemaining + "%"
                            tint: panel.bandColor(panel.c.batteryBand(panel.c.currentBatteryRemaining))
                        }
                        PlaybackDataEntry { icon: "home"; label: I18n.t("flight.playback.distance_from_home"); value: panel.c.currentDistanceFromHome.toFixed(1) + " m" }
                        PlaybackDataEntry {
                            icon: "satellite"; label: I18n.t("flight.playback.satellite_count")
                            value: String(panel.c.currentSatelliteCount)
                            tint: panel.bandColor(panel.c.satelliteBand(panel.c.currentSatelliteCount))
                        }
                        PlaybackDataEntry {
                            objectName: "rssiEntry"
                            icon: "signal_cellular_alt"; label: "RSSI"
                            value: String(panel.c.currentRssi)
                            tint: panel.bandColor(panel.c.rssiBand(panel.c.currentRssi))
                        }
                        PlaybackDataEntry {
                            icon: "link"; label: I18n.t("flight.playback.link_quality")
                            value: panel.c.currentLinkQuality + "%"
                            tint: panel.bandColor(panel.c.linkQualityBand(panel.c.currentLinkQuality))
                        }
                        PlaybackDataEntry {
                            icon: "flight_takeoff"; label: I18n.t("flight.playback.arm_state")
                            value: panel.c.currentArmed ? I18n.t("flight.playback.armed") : I18n.t("flight.playback.disarmed")
                            tint: panel.c.currentArmed ? Theme.primary : Theme.onSurfaceVariant
                        }
                    }

                    PlaybackSectionTitle { text: I18n.t("flight.playback.position_info") }
                    GridLayout {
                        columns: 2
                        columnSpacing: 8
                        rowSpacing: 10
                        PlaybackDataEntry { icon: "place"; label: I18n.t("flight.playback.latitude"); value: panel.c.currentPosition.latitude.toFixed(6) }
                        PlaybackDataEntry { icon: "place"; label: I18n.t("flight.playback.longitude"); value: panel.c.currentPosition.longitude.toFixed(6) }
                    }
                    Item { height: 80 }
                }
            }
        }
    }

    // Drag handle: a transparent strip with a small bar, on the side facing the map.
    Item {
        objectName: "panelHandle"
        x: panel.handleFirst ? 0 : 280
        width: 20
        height: parent.height
        PanelDrag {}
        Rectangle {
            anchors.centerIn: parent
            width: 4
            height: 40
            radius: 2
            color: Theme.outline
        }
    }
}
