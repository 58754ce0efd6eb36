import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The flight modes tab: the mode channel, the mode of each of the six switch positions with the
// live position marked, and for copters the simple and super simple masks.
Flickable {
    id: root
    objectName: "modeSettingsTab"
    required property var controller

    readonly property var slotKeys: ["fc.mode.mode1", "fc.mode.mode2", "fc.mode.mode3", "fc.mode.mode4",
        "fc.mode.mode5", "fc.mode.mode6"]
    readonly property var modeValues: controller.modeOptions.map(o => o.value)
    readonly property var modeTexts: controller.modeOptions.map(o => I18n.t(o.key))
    readonly property var channelValues: controller.channelOptions.map(o => o.value)
    readonly property var channelTexts: controller.channelOptions.map(o => I18n.t(o.key))
    readonly property int position: controller.currentModeIndex

    clip: true
    focus: true
    contentHeight: column.implicitHeight + 48
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    // The view hands this over for the duration of the tab; no auto-repeat: one save per press.
    Shortcut {
        sequences: ["Ctrl+S"]
        autoRepeat: false
        enabled: root.visible
        onActivated: root.controller.saveAll()
    }

    ColumnLayout {
        id: column
        x: 24
        y: 24
        width: root.width - 48
        spacing: 16

        NoticeBox {
            objectName: "modeFirmwareUnknown"
            Layout.fillWidth: true
            visible: !root.controller.firmwareKnown
            icon: "help_outline"
            tint: Theme.warning
            text: I18n.t("fc.mode.firmware_unknown") + "\n" + I18n.t("fc.mode.firmware_unknown_hint")
        }

        HeaderCard {
            objectName: "modeChannelCard"
            Layout.fillWidth: true
            visible: root.controller.firmwareKnown
            icon: "settings_input_antenna"
            title: I18n.t("fc.mode.channel")

            ChoiceBox {
                id: channelBox
                objectName: "modeChannelChoice"
                Layout.fillWidth: true
                Layout.maximumWidth: 360
                model: root.channelTexts
                // Missing: the first entry ("Disabled"); a number outside the table: none.
                currentIndex: root.controller.channelValue < 0 ? 0
                                                                 : root.channelValues.indexOf(root.controller.channelValue)
                onActivated: index => {
                    root.controller.pickChannel(root.channelValues[index])
                    // The confirmed value decides what stays shown.
                    currentIndex = Qt.binding(() => root.controller.channelValue < 0 ? 0
                                              : root.channelValues.indexOf(root.controller.channelValue))
                }
            }
        }

        HeaderCard {
            objectName: "modeSlotsCard"
            Layout.fillWidth: true
            visible: root.controller.firmwareKnown
            icon: "flight"
            title: I18n.t("fc.mode.flight_modes") + " - " + (root.controller.channelValue < 0
                   ? I18n.t("fc.mode.no_channel")
                   : root.controller.modeChannelName + ": " + Math.round(root.controller.modeChannelPwm))
            actions: Rectangle {
                objectName: "modePositionBadge"
                visible: root.position >= 0
                width: badgeText.implicitWidth + 20
                height: 28
                radius: 14
                color: Theme.primary
                Label {
                    id: badgeText
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: root.position >= 0 ? I18n.t(root.slotKeys[root.position]) : ""
                    color: Theme.onPrimary
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
            }

            Repeater {
                model: 6
                delegate: Rectangle {
                    id: slotRow
                    required property int index
                    readonly property bool active: index === root.position
                    readonly property int value: root.controller.slotValues[index]
                    objectName: "modeSlotRow" + index
                    Layout.fillWidth: true
                    implicitHeight: 56
                    radius: 8
                    color: active ? Theme.alpha(Theme.primary, 10) : Theme.surface
                    border.width: active ? 2 : 1
                    border.color: active ? Theme.primary : Theme.divider

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        spacing: 12
                        Rectangle {
                            width: 32
                            height: 32
                            radius: 8
                            color: slotRow.active ? Theme.primary : Theme.alpha(Theme.primary, 10)
                            AppIcon {
                                anchors.centerIn: parent
                                name: "toggle_on"
                                size: 18
                                color: slotRow.active ? Theme.onPrimary : Theme.primary
                            }
                        }
                        Label {
                            Layout.preferredWidth: 96
                            textFormat: Text.PlainText
                            text: I18n.t(root.slotKeys[slotRow.index])
                            font.pixelSize: 14
                            font.weight: slotRow.active ? Font.DemiBold : Font.Normal
                            color: Theme.onSurface
                        }
                        Label {
                            Layout.preferredWidth: 120
                            textFormat: Text.PlainText
                            text: root.controller.modeParameterNames[slotRow.index]
                            font.pixelSize: 12
                            color: Theme.onSurfaceVariant
                            elide: Text.ElideRight
                        }
                        ChoiceBox {
                            objectName: "modeSlotChoice" + slotRow.index
                            Layout.fillWidth: true
                            Layout.maximumWidth: 360
                            model: root.modeTexts
                            currentIndex: slotRow.value < 0 ? 0 : root.modeValues.indexOf(slotRow.value)
                            onActivated: index => {
                                root.controller.pickMode(slotRow.index, root.modeValues[index])
                                currentIndex = Qt.binding(() => slotRow.value < 0 ? 0
                                                          : root.modeValues.indexOf(slotRow.value))
                            }
                        }
                    }
                }
            }
        }

        HeaderCard {
            objectName: "modeSimpleCard"
            Layout.fillWidth: true
            visible: root.controller.showSimpleModes
            icon: "explore"
            title: I18n.t("fc.mode.simple_modes")
            actions: ThemedTextButton {
                objectName: "modeHelpButton"
                text: I18n.t("fc.mode.help")
                iconName: "help_outline"
                topPadding: 6
                bottomPadding: 6
                onClicked: root.controller.openHelp()
            }

            SimpleModeBoxes {
                objectName: "modeSimpleBoxes"
                Layout.fillWidth: true
                title: I18n.t("fc.mode.simple")
                mask: root.controller.simpleMask
                onToggled: (slot, on) => root.controller.setSimpleMode(slot, false, on)
            }
            SimpleModeBoxes {
                objectName: "modeSuperSimpleBoxes"
                Layout.fillWidth: true
                title: I18n.t("fc.mode.super_simple")
                mask: root.controller.superSimpleMask
                onToggled: (slot, on) => root.controller.setSimpleMode(slot, true, on)
            }
        }
    }
}
