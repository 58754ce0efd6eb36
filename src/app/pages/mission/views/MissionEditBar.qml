import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The bar of an on-map edit: cancel or confirm the position the map's centre gave the item.
Rectangle {
    id: root
    objectName: "editBar"
    required property MissionPlanningController controller
    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 24
    radius: 12
    color: Theme.surface
    border.color: Theme.divider

    RowLayout {
        id: row
        anchors.centerIn: parent
        spacing: 12
        MissionPillButton {
            objectName: "editCancel"
            iconName: "close"
            text: I18n.t("mission.edit.cancel")
            fill: Theme.alpha(Theme.onSurfaceVariant, 15)
            ink: Theme.onSurface
            onClicked: root.controller.cancelWaypointEdit()
        }
        MissionPillButton {
            objectName: "editConfirm"
            iconName: "check"
            text: I18n.t("mission.edit.confirm")
            fill: Theme.primary
            ink: Theme.onPrimary
            onClicked: root.controller.confirmWaypointEdit()
        }
    }
}
