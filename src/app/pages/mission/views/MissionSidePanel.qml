import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The planner's side panel: back, title with the item count, download and upload, the total
// distance, then one entry per item.
Rectangle {
    id: root
    objectName: "missionSidePanel"
    required property MissionPlanningController controller
    color: Theme.surface

    // Light shadow along the map edge.
    Rectangle {
        anchors.left: parent.right
        width: 4
        height: parent.height
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Theme.alpha("black", 12) }
            GradientStop { position: 1; color: "transparent" }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: headerColumn.implicitHeight + 16
            color: Theme.alpha(Theme.primary, 8)
            radius: 12
            // Square upper corners: the block meets the top of the panel.
            Rectangle { id: bottomLeftRadiusFallback; width: parent.width; height: 12; color: parent.color }

            ColumnLayout {
                id: headerColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 8
                spacing: 8

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    PanelIconButton {
                        objectName: "backButton"
                        iconName: "arrow_back"
                        tooltip: I18n.t("mission.back")
                        onClicked: Router.back()
                    }
                    AppIcon { name: "route"; size: 20; color: Theme.primary }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 0
                        Label {
                            text: I18n.t("mission.waypoint.list")
                            font.pixelSize: 16
                            font.weight: Font.DemiBold
                            color: Theme.onSurface
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                        Label {
                            objectName: "waypointCountText"
                            text: I18n.t("mission.waypoint.count").replace("{count}", root.controller.waypointCount)
                            font.pixelSize: 12
                            color: Theme.onSurfaceVariant
                        }
                    }
                    PanelIconButton {
                        objectName: "downloadButton"
                        iconName: "download"
                        tooltip: I18n.t("mission.waypoint.download")
                        onClicked: root.controller.downloadMission()
                    }
                    PanelIconButton {
                        objectName: "uploadButton"
                        iconName: "upload"
                        tooltip: I18n.t("mission.waypoint.upload")
                        onClicked: root.controller.uploadMission()
                    }
                }

                Rectangle {
                    objectName: "totalDistanceBox"
                    visible: root.controller.waypointCount > 0
                    Layout.fillWidth: true
                    implicitHeight: 36
                    radius: 8
                    color: Theme.surface
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 10
                        anchors.rightMargin: 10
                        spacing: 6
                        AppIcon { name: "timeline"; size: 18; color: Theme.primary }
                        Label {
                            text: I18n.t("mission.total.distance") + ": "
                            color: Theme.onSurfaceVariant
                        }
                        Label {
                            objectName: "totalDistanceText"
                            text: root.controller.totalDistanceText
                            font.weight: Font.Medium
                            color: Theme.onSurface
                            Layout.fillWidth: true
                        }
                    }
                }
            }
        }

        ListView {
            id: list
            objectName: "waypointList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 8
            topMargin: 8
            bottomMargin: 8
            leftMargin: 8
            rightMargin: 8
            model: root.controller.waypointModel
            ScrollBar.vertical: ScrollBar {}
            delegate: WaypointListEntry {
                width: list.width - 16
                controller: root.controller
            }
        }
    }
}
