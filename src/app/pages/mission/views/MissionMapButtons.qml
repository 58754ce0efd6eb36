import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The planner's map buttons, top to bottom: save, load, map type, location, add.
ColumnLayout {
    id: root
    required property MissionPlanningController controller
    signal saveRequested()
    signal loadRequested()
    spacing: 8

    MissionRoundButton {
        objectName: "saveButton"
        iconName: "save"
        tooltip: I18n.t("mission.waypoint.save")
        onClicked: root.saveRequested()
    }
    MissionRoundButton {
        objectName: "loadButton"
        iconName: "folder_open"
        tooltip: I18n.t("mission.waypoint.load")
        onClicked: root.loadRequested()
    }
    MissionRoundButton {
        objectName: "mapTypeButton"
        iconName: root.controller.isVectorMap ? "map" : "satellite"
        onClicked: root.controller.toggleMapType()
    }
    MissionRoundButton {
        objectName: "locationButton"
        iconName: "my_location"
        onClicked: root.controller.moveToCurrentPosition()
    }
    MissionRoundButton {
        objectName: "addButton"
        iconName: root.controller.isAddingMode ? "close" : "add_location"
        onClicked: root.controller.pressAddButton()
    }
}
