import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Skyvane
import Skyvane.Core

// "You are up to date", after a check on request found nothing newer.
T.Popup {
    id: dialog
    required property VersionService service

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: T.Popup.CloseOnPressOutside | T.Popup.CloseOnEscape
    width: Math.min(360, (parent ? parent.width : 400) - 32)
    padding: 24
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    T.Overlay.modal: Rectangle { color: Theme.alpha(Theme.scrim, 60) }

    function sync() {
        if (service.noUpdateDialogOpen && !opened)
            open()
        else if (!service.noUpdateDialogOpen && (opened || visible))
            close()
    }
    Component.onCompleted: sync()
    onClosed: service.closeNoUpdateDialog()
    Connections {
        target: dialog.service
        function onNoUpdateDialogOpenChanged() { dialog.sync() }
    }

    background: Rectangle { radius: 16; color: Theme.surface }

    contentItem: ColumnLayout {
        spacing: 12
        AppIcon { Layout.alignment: Qt.AlignHCenter; name: "check_circle"; size: 56; color: Theme.success }
        Label {
            Layout.alignment: Qt.AlignHCenter
            textFormat: Text.PlainText
            text: I18n.t("version.no_update_title")
            font.pixelSize: 18
            font.weight: Font.DemiBold
            color: Theme.onSurface
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: I18n.t("version.no_update_content")
            font.pixelSize: 14
            color: Theme.onSurfaceVariant
        }
        Button {
            objectName: "noUpdateOk"
            Layout.fillWidth: true
            Layout.topMargin: 4
            implicitHeight: 42
            onClicked: dialog.service.closeNoUpdateDialog()
            contentItem: Label {
                text: I18n.t("common.ok")
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: Theme.onPrimary
                font.pixelSize: 15
            }
            background: Rectangle {
                radius: Theme.buttonRadius
                color: parent.down ? Qt.darker(Theme.primary, 1.1) : Theme.primary
            }
        }
    }
}
