import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Skyvane
import Skyvane.Core

// Saves the plan as a named set. An empty plan is refused before the dialog opens; a name is
// trimmed and must not be empty.
Dialog {
    id: dialog
    objectName: "saveSetDialog"
    required property MissionPlanningController controller
    property int count: 0

    function openFor(n) {
        if (n === 0) {
            UiUtil.show("error", I18n.t("mission.waypoint.save.empty"))
            return
        }
        count = n
        nameField.text = ""
        open()
        nameField.forceActiveFocus()
    }
    function save() {
        const name = nameField.text.trim()
        if (name.length === 0) {
            UiUtil.show("error", I18n.t("mission.waypoint.save.name.required"))
            return
        }
        controller.startSave(name)
        close()
    }

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(440, parent ? parent.width - 48 : 440)
    padding: 24
    topPadding: 8
    background: Rectangle { radius: 16; color: Theme.surface }
    header: RowLayout {
        spacing: 8
        Item { implicitWidth: 16 }
        AppIcon { name: "save"; size: 22; color: Theme.primary }
        Label {
            Layout.fillWidth: true
            topPadding: 20
            bottomPadding: 12
            text: I18n.t("mission.waypoint.save.title")
            font.pixelSize: 18
            font.weight: Font.Medium
            color: Theme.onSurface
        }
    }
    contentItem: ColumnLayout {
        spacing: 12
        Label {
            Layout.fillWidth: true
            text: I18n.t("mission.waypoint.save.description")
            wrapMode: Text.Wrap
            color: Theme.onSurfaceVariant
        }
        TextField {
            id: nameField
            objectName: "setNameField"
            Layout.fillWidth: true
            placeholderText: I18n.t("mission.waypoint.save.name.hint")
            maximumLength: 50
            selectByMouse: true
            leftPadding: 40
            onAccepted: dialog.save()
            AppIcon { x: 10; anchors.verticalCenter: parent.verticalCenter; name: "label"; size: 20; color: Theme.onSurfaceVariant }
            background: Rectangle { radius: 8; border.color: nameField.activeFocus ? Theme.primary : Theme.inputBorder; color: "transparent" }
        }
        RowLayout {
            Layout.fillWidth: true
            Label {
                text: I18n.t("mission.waypoint.save.name")
                font.pixelSize: 12
                color: Theme.onSurfaceVariant
                Layout.fillWidth: true
            }
            Label {
                objectName: "nameCounter"
                text: nameField.length + "/50"
                font.pixelSize: 12
                color: Theme.onSurfaceVariant
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: infoRow.implicitHeight + 16
            radius: 8
            color: Theme.alpha(Theme.onSurfaceVariant, 10)
            RowLayout {
                id: infoRow
                anchors.fill: parent
                anchors.margins: 8
                AppIcon { name: "info"; size: 18; color: Theme.primary }
                Label {
                    Layout.fillWidth: true
                    text: I18n.t("mission.waypoint.save.info").replace("{count}", dialog.count).replace("@count", dialog.count)
                    color: Theme.onSurface
                    wrapMode: Text.Wrap
                }
            }
        }
    }
    footer: DialogButtonBox {
        background: null
        padding: 16
        ThemedTextButton {
            objectName: "saveCancel"
            text: I18n.t("mission.cancel")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            onClicked: dialog.close()
        }
        ThemedRaisedButton {
            objectName: "saveConfirm"
            text: I18n.t("mission.save")
            onClicked: dialog.save()
        }
    }
}
