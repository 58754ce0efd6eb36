import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Skyvane
import Skyvane.Core

// The saved sets, newest first, as the controller reads them: a tap applies one, the red
// button deletes one after a question (the list is read and shown again afterwards).
Dialog {
    id: dialog
    objectName: "loadParameterSetDialog"
    required property ParametersController controller
    property var sets: []

    Connections {
        target: dialog.controller
        function onSavedSetsLoaded(list) {
            dialog.sets = list
            dialog.open()
        }
    }

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(500, parent ? parent.width - 48 : 500)
    height: Math.min(implicitHeight, parent ? parent.height * 0.7 : implicitHeight)
    padding: 16
    topPadding: 8
    background: Rectangle { radius: 16; color: Theme.surface }
    header: RowLayout {
        spacing: 8
        Item { implicitWidth: 16 }
        AppIcon { name: "restore"; size: 22; color: Theme.editFill }
        Label {
            Layout.fillWidth: true
            topPadding: 20
            bottomPadding: 12
            text: I18n.t("parameters.load_dialog_title")
            font.pixelSize: 18
            font.weight: Font.Medium
            color: Theme.onSurface
        }
    }
    contentItem: ListView {
        id: setList
        objectName: "setList"
        implicitHeight: contentHeight
        clip: true
        spacing: 8
        model: dialog.sets
        delegate: ItemDelegate {
            id: row
            required property var modelData
            required property int index
            objectName: "set" + index
            width: setList.width
            padding: 10
            background: Rectangle { radius: 10; color: row.pressed ? Theme.alpha(Theme.editFill, 10) : Theme.surface; border.color: Theme.divider }
            onClicked: {
                dialog.close()
                dialog.controller.loadParameterSet(modelData.id)
            }
            contentItem: RowLayout {
                spacing: 12
                AppIcon { name: "settings"; size: 24; color: Theme.editFill }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Label {
                        Layout.fillWidth: true
                        text: row.modelData.name
                        textFormat: Text.PlainText
                        font.weight: Font.Bold
                        elide: Text.ElideRight
                        color: Theme.onSurface
                    }
                    RowLayout {
                        spacing: 4
                        AppIcon { name: "tune"; size: 14; color: Theme.onSurfaceVariant }
                        Label {
                            text: I18n.t("parameters.load_count_text").replace("@count", row.modelData.count)
                            font.pixelSize: 12
                            color: Theme.onSurfaceVariant
                        }
                        Item { implicitWidth: 8 }
                        AppIcon { name: "schedule"; size: 14; color: Theme.onSurfaceVariant }
                        Label {
                            text: row.modelData.savedTime
                            font.pixelSize: 12
                            color: Theme.onSurfaceVariant
                        }
                    }
                }
                PanelIconButton {
                    objectName: "deleteSet"
                    iconName: "delete"
                    ink: Theme.error
                    tooltip: I18n.t("common.delete")
                    onClicked: {
                        dialog.close()
                        dialog.controller.deleteParameterSet(row.modelData.id, row.modelData.name)
                    }
                }
            }
        }
    }
    footer: DialogButtonBox {
        background: null
        padding: 12
        ThemedTextButton {
            text: I18n.t("common.cancel")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            onClicked: dialog.close()
        }
    }
}
