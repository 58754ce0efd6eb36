import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Skyvane
import Skyvane.Core

// The kind of a new item, asked after an add-mode tap; a tap outside adds nothing.
Dialog {
    id: dialog
    objectName: "kindDialog"
    required property MissionPlanningController controller
    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: 300
    height: Math.min(implicitHeight, parent ? parent.height - 48 : implicitHeight)
    padding: 8
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    visible: controller.kindDialogOpen
    onClosed: controller.dismissKindDialog()
    background: Rectangle { radius: 16; color: Theme.surface }
    header: Label {
        text: I18n.t("mission.waypoint.type.title")
        padding: 16
        font.pixelSize: 18
        font.weight: Font.Medium
        color: Theme.onSurface
    }
    contentItem: ListView {
        implicitHeight: contentHeight
        clip: true
        model: dialog.controller.waypointTypes
        delegate: ItemDelegate {
            required property var modelData
            required property int index
            objectName: "kind" + modelData.type
            width: ListView.view.width
            contentItem: RowLayout {
                spacing: 16
                AppIcon { name: modelData.icon; size: 22; color: Theme.primary }
                Label { text: modelData.name; color: Theme.onSurface; Layout.fillWidth: true }
            }
            onClicked: dialog.controller.chooseKind(modelData.type)
        }
    }
}
