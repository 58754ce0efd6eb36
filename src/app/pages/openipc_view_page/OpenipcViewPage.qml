import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The OpenIPC page (route "/openipc_view"): the video view, start and stop, the USB check and
// the link settings. Its texts are fixed ones, not translated.
Page {
    id: page
    objectName: "openipcViewPage"
    required property OpenipcViewController controller
    property string routeName
    property var routeArguments

    background: Rectangle { color: Theme.background }
    header: PageTitleBar {
        title: I18n.t("openipc.view.title")
        actions: [
            ToolButton {
                objectName: "openipcUsbButton"
                contentItem: AppIcon { name: "usb"; size: 24; color: Theme.onSurface }
                ToolTip.visible: hovered
                ToolTip.text: I18n.t("openipc.view.check_usb")
                onClicked: page.controller.checkUsbDevices()
            },
            ToolButton {
                objectName: "openipcSettingsButton"
                contentItem: AppIcon { name: "settings"; size: 24; color: Theme.onSurface }
                onClicked: page.controller.openSettings()
            }
        ]
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        OpenipcView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            viewState: page.controller.view
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            Item { Layout.fillWidth: true }
            FilledButton {
                objectName: "openipcStartButton"
                text: I18n.t("openipc.view.start")
                enabled: !page.controller.isPlaying
                onClicked: page.controller.startVideo()
            }
            Item { Layout.fillWidth: true }
            FilledButton {
                objectName: "openipcStopButton"
                text: I18n.t("openipc.view.stop")
                enabled: page.controller.isPlaying
                onClicked: page.controller.stopVideo()
            }
            Item { Layout.fillWidth: true }
        }
    }

    OpenIPCSettingsDialog { settings: page.controller.settingsDialog }
}
