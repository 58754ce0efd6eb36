import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The mission planner: the item list on the left, the planning map on the right, and over them
// the kind dialog, the transfer's busy card, the saved-set dialogs and the item editor.
Page {
    id: page
    objectName: "missionPlanningView"
    required property MissionPlanningController controller
    property string routeName
    property var routeArguments

    background: Rectangle { color: Theme.background }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        MissionSidePanel {
            Layout.preferredWidth: 320
            Layout.fillHeight: true
            z: 1
            controller: page.controller
        }

        Item {
            id: mapArea
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true

            MissionMap {
                anchors.fill: parent
                controller: page.controller
            }

            MissionMapButtons {
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                anchors.margins: 16
                controller: page.controller
                onSaveRequested: saveDialog.openFor(page.controller.waypointCount)
                onLoadRequested: loadDialog.refresh()
            }

            // Add-mode banner: information only.
            Rectangle {
                objectName: "addModeBanner"
                visible: page.controller.isAddingMode
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.top
                anchors.topMargin: 16
                height: 36
                width: bannerText.implicitWidth + 32
                radius: height / 2
                color: Theme.primary
                Label {
                    id: bannerText
                    anchors.centerIn: parent
                    text: I18n.t("mission.add.waypoint")
                    font.bold: true
                    color: Theme.onPrimary
                }
            }

            MissionEditBar {
                visible: page.controller.isEditingWaypoint
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 32
                controller: page.controller
            }
        }
    }

    WaypointKindDialog { controller: page.controller }
    MissionBusyCard { text: page.controller.busyText }
    SaveWaypointSetDialog { id: saveDialog; controller: page.controller }
    LoadWaypointSetDialog { id: loadDialog; controller: page.controller }

    // The item editor, a page of its own over the planner while a session is open.
    Loader {
        objectName: "editorLoader"
        anchors.fill: parent
        z: 10
        active: page.controller.editor.isOpen
        sourceComponent: WaypointEditView { editor: page.controller.editor }
    }
}
