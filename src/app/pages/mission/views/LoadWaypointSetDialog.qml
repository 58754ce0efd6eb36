import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Skyvane
import Skyvane.Core

// The saved sets, newest first: load one (it replaces the plan) or delete it after a question.
// It opens only once the list has arrived, and not at all for an empty list.
Dialog {
    id: dialog
    objectName: "loadSetDialog"
    required property MissionPlanningController controller
    property var sets: []

    function refresh() { controller.requestSavedSets() }

    Connections {
        target: dialog.controller
        function onSavedSetsLoaded(list) {
            dialog.sets = list
            if (list.length === 0) {
                dialog.close()
                UiUtil.show("info", I18n.t("mission.waypoint.load.empty"))
                return
            }
            dialog.open()
        }
    }

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(520, parent ? parent.width - 48 : 520)
    // As tall as the rows need, within the window; a longer list scrolls.
    height: Math.min(implicitHeight, parent ? parent.height - 48 : implicitHeight)
    padding: 24
    topPadding: 8
    background: Rectangle { radius: 16; color: Theme.surface }
    header: RowLayout {
        spacing: 8
        Item { implicitWidth: 16 }
        AppIcon { name: "folder_open"; size: 22; color: Theme.primary }
        Label {
            Layout.fillWidth: true
            topPadding: 20
            bottomPadding: 12
            text: I18n.t("mission.waypoint.load.title")
            font.pixelSize: 18
            font.weight: Font.Medium
            color: Theme.onSurface
        }
    }
    contentItem: ColumnLayout {
        spacing: 8
        Label {
            Layout.fillWidth: true
            text: I18n.t("mission.waypoint.load.description")
            wrapMode: Text.Wrap
            color: Theme.onSurfaceVariant
        }
        ListView {
            id: setList
            objectName: "setList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            // The layout sizes the list from this (an implicitHeight set on the layout itself is
            // replaced by the layout's own, which left the list no height): room for about four
            // rows; more scroll.
            Layout.preferredHeight: 320
            Layout.minimumHeight: 80
            clip: true
            spacing: 8
            model: dialog.sets
            delegate: ItemDelegate {
                id: card
                required property var modelData
                required property int index
                objectName: "set" + index
                width: setList.width
                padding: 10
                background: Rectangle { radius: 10; color: Theme.surface; border.color: Theme.divider }
                onClicked: { dialog.controller.startLoad(modelData.id); dialog.close() }
                contentItem: RowLayout {
                    spacing: 12
                    Rectangle {
                        implicitWidth: 40
                        implicitHeight: 40
                        radius: 8
                        color: Theme.alpha(Theme.primary, 15)
                        AppIcon { anchors.centerIn: parent; name: "route"; size: 22; color: Theme.primary }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Label { text: card.modelData.name; font.weight: Font.Medium; color: Theme.onSurface; elide: Text.ElideRight; Layout.fillWidth: true }
                        Label {
                            text: I18n.t("mission.waypoint.count").replace("{count}", card.modelData.count)
                            font.pixelSize: 12
                            color: Theme.onSurfaceVariant
                        }
                        Label {
                            text: I18n.t("mission.saved.time").replace("@time", card.modelData.savedTime)
                            font.pixelSize: 12
                            color: Theme.onSurfaceVariant
                        }
                    }
                    PanelIconButton {
                        objectName: "deleteSet"
                        iconName: "delete"
                        ink: Theme.error
                        tooltip: I18n.t("mission.delete")
                        onClicked: deleteConfirm.ask(card.modelData.id, card.modelData.name)
                    }
                    PanelIconButton {
                        objectName: "loadSet"
                        iconName: "download"
                        tooltip: I18n.t("mission.load")
                        onClicked: { dialog.controller.startLoad(card.modelData.id); dialog.close() }
                    }
                }
            }
        }
    }
    footer: DialogButtonBox {
        background: null
        padding: 16
        ThemedTextButton {
            text: I18n.t("mission.cancel")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            onClicked: dialog.close()
        }
    }

    Dialog {
        id: deleteConfirm
        objectName: "deleteSetConfirm"
        property string setId
        property string setName
        function ask(id, name) { setId = id; setName = name; open() }
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: Math.min(420, parent ? parent.width - 48 : 420)
        padding: 24
        topPadding: 8
        background: Rectangle { radius: 16; color: Theme.surface }
        header: RowLayout {
            spacing: 8
            Item { implicitWidth: 16 }
            AppIcon { name: "warning"; size: 22; color: Theme.error }
            Label {
                topPadding: 20
                bottomPadding: 12
                text: I18n.t("mission.delete.confirm")
                font.pixelSize: 18
                font.weight: Font.Medium
                color: Theme.onSurface
            }
        }
        contentItem: Label {
            text: I18n.t("mission.waypoint.delete.confirm").replace("@name", deleteConfirm.setName)
            wrapMode: Text.Wrap
            color: Theme.onSurface
        }
        footer: DialogButtonBox {
            background: null
            padding: 16
            ThemedTextButton {
                text: I18n.t("mission.cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
                onClicked: deleteConfirm.close()
            }
            Button {
                objectName: "deleteSetConfirmButton"
                text: I18n.t("mission.delete")
                palette.button: Theme.error
                palette.buttonText: Theme.onError
                onClicked: {
                    dialog.controller.startDelete(deleteConfirm.setId)
                    deleteConfirm.close()
                    dialog.close()
                    dialog.refresh()
                }
            }
        }
    }
}
