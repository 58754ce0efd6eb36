import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// One item of the plan in the side panel: number, kind, the values that matter for its kind and
// its position, with edit and delete. A tap elsewhere on the card starts the on-map edit.
Rectangle {
    id: root
    required property MissionPlanningController controller
    required property int index
    required property int command
    required property var position
    required property double altitude
    required property double param1
    required property double param2
    required property double param3
    required property double param4
    required property bool carriesPosition
    required property bool badPosition
    required property string commandName
    required property var rawParameters

    objectName: "waypointEntry" + index
    implicitHeight: column.implicitHeight + 20
    radius: 10
    color: Theme.surface
    border.color: Theme.divider

    function fixed1(v) { return Number(v).toFixed(1) }
    function whole(v) { return isFinite(v) ? String(Math.trunc(v)) : "-" }
    readonly property string metres: I18n.t("mission.waypoint.edit.altitude.unit")
    readonly property var altitudeInfo: ({ icon: "height", label: I18n.t("mission.waypoint.info.altitude"),
                                           value: fixed1(altitude) + " " + metres })
    // The value rows of the entry's kind: a list of rows, each one or two items.
    readonly property var infoRows: factory.rows(root)

    WaypointListItemFactory { id: factory }

    TapHandler { onTapped: root.controller.focusWaypoint(root.index) }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 10
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Rectangle {
                implicitWidth: 28
                implicitHeight: 28
                radius: 14
                color: Theme.primary
                Label {
                    anchors.centerIn: parent
                    text: root.index + 1
                    color: "white"
                    font.bold: true
                    font.pixelSize: 13
                }
            }
            AppIcon { name: factory.kindIcon(root.command); size: 16; color: Theme.primary }
            Label {
                objectName: "kindName"
                Layout.fillWidth: true
                text: factory.kindName(root.command, root.commandName)
                font.pixelSize: 14
                font.weight: Font.Medium
                color: Theme.onSurface
                elide: Text.ElideRight
            }
            PanelIconButton {
                objectName: "editButton"
                iconName: "edit"
                iconSize: 18
                tooltip: I18n.t("mission.edit.waypoint")
                onClicked: root.controller.editWaypoint(root.index)
            }
            PanelIconButton {
                objectName: "deleteButton"
                iconName: "delete"
                iconSize: 18
                ink: Theme.error
                tooltip: I18n.t("mission.delete.waypoint")
                onClicked: root.controller.removeWaypoint(root.index)
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: info.implicitHeight + 16
            radius: 8
            color: Theme.alpha(Theme.onSurfaceVariant, 8)

            ColumnLayout {
                id: info
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 8
                spacing: 4

                Repeater {
                    model: root.infoRows
                    RowLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        spacing: 8
                        Repeater {
                            model: parent.modelData
                            WaypointInfoItem {
                                required property var modelData
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                icon: modelData.icon
                                label: modelData.label
                                value: modelData.value
                            }
                        }
                    }
                }

                RowLayout {
                    id: positionRow
                    Layout.fillWidth: true
                    spacing: 6
                    readonly property color ink: root.badPosition ? Theme.error : Theme.onSurfaceVariant
                    AppIcon {
                        name: root.badPosition ? "warning" : (root.carriesPosition ? "place" : "location_off")
                        size: 14
                        color: root.badPosition ? Theme.error : Theme.primary
                        Layout.alignment: Qt.AlignTop
                    }
                    ColumnLayout {
                        spacing: 0
                        Label {
                            objectName: "positionMark"
                            visible: root.badPosition || !root.carriesPosition
                            text: I18n.t(root.badPosition ? "mission.waypoint.bad_position" : "mission.waypoint.no_position")
                            font.pixelSize: 12
                            font.weight: root.badPosition ? Font.Medium : Font.Normal
                            color: positionRow.ink
                        }
                        Label {
                            objectName: "latitudeText"
                            visible: root.carriesPosition
                            text: I18n.t("waypoints.latitude") + ": " + root.position.latitude.toFixed(6)
                            font.pixelSize: 12
                            color: positionRow.ink
                        }
                        Label {
                            visible: root.carriesPosition
                            text: I18n.t("waypoints.longitude") + ": " + root.position.longitude.toFixed(6)
                            font.pixelSize: 12
                            color: positionRow.ink
                        }
                    }
                }
            }
        }
    }
}
