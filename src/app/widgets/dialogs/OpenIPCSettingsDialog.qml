import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The OpenIPC link settings: radio channel and bandwidth, each chosen in a bottom sheet. Shown
// while `settings` (the dialog's state, from the controller's openSettings) is set. Save stores
// them; the close icon, Cancel, Escape or a tap outside leave without a result.
Popup {
    id: dialog
    objectName: "openipcSettingsDialog"
    property OpenipcSettingsState settings
    readonly property real windowWidth: parent ? parent.width : 0
    readonly property real windowHeight: parent ? parent.height : 0

    onSettingsChanged: settings ? open() : close()
    onClosed: if (settings) settings.dismiss()

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: windowWidth >= 600 ? 400 : windowWidth * 0.9
    height: Math.min(implicitHeight, windowHeight * 0.8)
    padding: 20

    background: Rectangle { radius: 16; color: Theme.background }

    component SettingCard: ItemDelegate {
        id: card
        property string iconName
        property string value
        Layout.fillWidth: true
        leftPadding: 16
        rightPadding: 12
        topPadding: 14
        bottomPadding: 14
        background: Rectangle {
            radius: 12
            color: card.down ? Theme.divider : Theme.surface
            border.color: Theme.outline
            border.width: 1
        }
        contentItem: RowLayout {
            spacing: 12
            AppIcon { name: card.iconName; size: 22; color: Theme.primary }
            Label {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: card.value
                color: Theme.onSurface
                font.pixelSize: 16
            }
            AppIcon { name: "chevron_right"; size: 22; color: Theme.onSurfaceVariant }
        }
    }

    contentItem: Flickable {
        implicitHeight: column.implicitHeight
        contentWidth: width
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            width: parent.width
            spacing: 8

            RowLayout {
                Layout.fillWidth: true
                Label {
                    objectName: "openipcSettingsTitle"
                    Layout.fillWidth: true
                    text: I18n.t("dialog.openipc.title")
                    color: Theme.onSurface
                    font.pixelSize: 18
                    font.bold: true
                }
                ToolButton {
                    objectName: "openipcSettingsClose"
                    focusPolicy: Qt.NoFocus
                    contentItem: AppIcon { name: "close"; size: 20; color: Theme.onSurfaceVariant }
                    background: Rectangle {
                        radius: width / 2
                        color: parent.hovered ? Theme.divider : "transparent"
                    }
                    onClicked: dialog.close()
                }
            }

            Label {
                Layout.topMargin: 8
                text: I18n.t("dialog.openipc.channel")
                color: Theme.onSurfaceVariant
                font.pixelSize: 14
                font.weight: Font.Medium
            }
            SettingCard {
                objectName: "openipcChannelCard"
                iconName: "settings_input_antenna"
                value: dialog.settings ? String(dialog.settings.channel) : ""
                onClicked: channelSheet.open()
            }

            Label {
                Layout.topMargin: 8
                text: I18n.t("dialog.openipc.bandwidth")
                color: Theme.onSurfaceVariant
                font.pixelSize: 14
                font.weight: Font.Medium
            }
            SettingCard {
                objectName: "openipcBandwidthCard"
                iconName: "speed"
                value: dialog.settings ? I18n.t(dialog.settings.bandwidthKey) : ""
                onClicked: bandwidthSheet.open()
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 12
                Item { Layout.fillWidth: true }
                ThemedTextButton {
                    objectName: "openipcSettingsCancel"
                    text: I18n.t("dialog.openipc.cancel")
                    onClicked: dialog.close()
                }
                FilledButton {
                    objectName: "openipcSettingsSave"
                    text: I18n.t("dialog.openipc.save")
                    onClicked: if (dialog.settings) dialog.settings.save()
                }
            }
        }
    }

    OpenIPCPickerSheet {
        id: channelSheet
        objectName: "openipcChannelPicker"
        title: I18n.t("dialog.openipc.channel.title")
        options: dialog.settings ? dialog.settings.channels.map(c => ({ value: c, label: String(c) })) : []
        chosen: dialog.settings ? dialog.settings.channel : undefined
        onPicked: (value) => dialog.settings.chooseChannel(value)
        onClosed: dialog.contentItem.forceActiveFocus()
    }
    OpenIPCPickerSheet {
        id: bandwidthSheet
        objectName: "openipcBandwidthPicker"
        title: I18n.t("dialog.openipc.bandwidth.title")
        options: dialog.settings ? dialog.settings.bandwidthKeys.map(k => ({ value: k, label: I18n.t(k) })) : []
        chosen: dialog.settings ? dialog.settings.bandwidthKey : undefined
        onPicked: (value) => dialog.settings.chooseBandwidth(value)
        onClosed: dialog.contentItem.forceActiveFocus()
    }
}
