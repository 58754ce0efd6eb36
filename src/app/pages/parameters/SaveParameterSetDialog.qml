import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Skyvane
import Skyvane.Core

// Names a new saved set: the controller trims the name and keeps the dialog open when nothing
// is left of it.
Dialog {
    id: dialog
    objectName: "saveParameterSetDialog"
    required property ParametersController controller

    function openFresh() {
        nameField.text = ""
        open()
        nameField.forceActiveFocus()
    }
    function save() {
        if (controller.submitSaveName(nameField.text))
            close()
    }

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(400, parent ? parent.width - 48 : 400)
    padding: 24
    topPadding: 8
    background: Rectangle { radius: 16; color: Theme.surface }
    header: RowLayout {
        spacing: 8
        Item { implicitWidth: 16 }
        AppIcon { name: "bookmark"; size: 22; color: Theme.editFill }
        Label {
            Layout.fillWidth: true
            topPadding: 20
            bottomPadding: 12
            text: I18n.t("parameters.save_dialog_title")
            font.pixelSize: 18
            font.weight: Font.Medium
            color: Theme.onSurface
        }
    }
    contentItem: ColumnLayout {
        spacing: 8
        Label {
            text: I18n.t("parameters.save_name_label")
            color: Theme.onSurfaceVariant
        }
        TextField {
            id: nameField
            objectName: "setNameField"
            Layout.fillWidth: true
            placeholderText: I18n.t("parameters.save_name_hint")
            maximumLength: 50
            selectByMouse: true
            background: Rectangle { radius: 8; border.color: nameField.activeFocus ? Theme.editFill : Theme.inputBorder; color: "transparent" }
        }
        Label {
            objectName: "nameCounter"
            Layout.alignment: Qt.AlignRight
            text: nameField.length + "/50"
            font.pixelSize: 12
            color: Theme.onSurfaceVariant
        }
    }
    footer: DialogButtonBox {
        background: null
        padding: 16
        ThemedTextButton {
            objectName: "saveCancel"
            text: I18n.t("common.cancel")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            onClicked: dialog.close()
        }
        ThemedRaisedButton {
            objectName: "saveConfirm"
            text: I18n.t("common.save")
            onClicked: dialog.save()
        }
    }
}
