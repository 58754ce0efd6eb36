import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The item editor: the kind grid with its description and the position on the left, the kind's
// settings on the right. Save hands the item back; the back control leaves without it. Every part
// reads the controller the editor holds now, which a change of kind replaces.
Page {
    id: page
    objectName: "waypointEditView"
    required property WaypointEditor editor
    readonly property BaseWaypointEditController controller: editor.controller

    background: Rectangle { color: Theme.background }
    header: ToolBar {
        background: Rectangle { color: Theme.surface }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 8
            PanelIconButton {
                objectName: "editorBack"
                iconName: "arrow_back"
                onClicked: page.editor.back()
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: I18n.t("mission.waypoint.edit")
                font.pixelSize: 18
                font.weight: Font.Medium
                color: Theme.onSurface
            }
            ThemedTextButton {
                objectName: "editorSave"
                text: I18n.t("mission.waypoint.edit.save")
                icon.source: ""
                onClicked: if (page.controller) page.controller.saveWaypoint()
            }
        }
    }

    WaypointListItemFactory { id: kinds }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16
        visible: page.controller !== null

        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            contentWidth: availableWidth

            ColumnLayout {
                width: parent.width
                spacing: 16

                EditorCard {
                    Layout.fillWidth: true
                    title: I18n.t("mission.waypoint.type")
                    GridLayout {
                        Layout.fillWidth: true
                        columns: 3
                        rowSpacing: 8
                        columnSpacing: 8
                        Repeater {
                            model: [16, 19, 31, 21, 20, 84, 85]
                            KindButton {
                                required property int modelData
                                objectName: "kindButton" + modelData
                                Layout.fillWidth: true
                                Layout.preferredHeight: width / 1.2
                                iconName: kinds.kindIcon(modelData)
                                label: kinds.kindName(modelData)
                                selected: page.controller !== null && page.controller.command === modelData
                                onClicked: page.editor.changeKind(modelData)
                            }
                        }
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        implicitHeight: descText.implicitHeight + 20
                        radius: 8
                        color: Theme.alpha(Theme.primary, 8)
                        Label {
                            id: descText
                            objectName: "kindDescription"
                            anchors.fill: parent
                            anchors.margins: 10
                            textFormat: Text.PlainText
                            text: page.controller ? page.controller.description : ""
                            wrapMode: Text.Wrap
                            color: Theme.onSurface
                        }
                    }
                }

                EditorCard {
                    Layout.fillWidth: true
                    title: I18n.t("mission.waypoint.position")
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 16
                        Repeater {
                            model: page.controller
                                   ? [{ label: I18n.t("waypoints.latitude"), value: page.controller.latitude.toFixed(6) + "°" },
                                      { label: I18n.t("waypoints.longitude"), value: page.controller.longitude.toFixed(6) + "°" }]
                                   : []
                            RowLayout {
                                required property var modelData
                                Layout.fillWidth: true
                                Layout.preferredWidth: 1
                                spacing: 6
                                AppIcon { name: "place"; size: 16; color: Theme.primary }
                                ColumnLayout {
                                    spacing: 0
                                    Label { text: modelData.label; font.pixelSize: 12; color: Theme.onSurfaceVariant }
                                    Label { text: modelData.value; font.pixelSize: 15; color: Theme.onSurface }
                                }
                            }
                        }
                    }
                }
            }
        }

        WaypointSettingsPanel {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            controller: page.controller
        }
    }
}
