import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The serial ports tab: one card per port, SERIAL1 to SERIAL7, each with its baud rate and its
// protocol side by side.
ScrollView {
    id: tab
    required property var controller

    objectName: "serialSettingsTab"
    contentWidth: availableWidth
    clip: true

    ColumnLayout {
        width: tab.availableWidth - 48
        x: 24
        spacing: 16

        Item { Layout.preferredHeight: 8 }

        Repeater {
            model: tab.controller.ports
            delegate: HeaderCard {
                id: card
                required property var modelData
                objectName: "serialCard_" + modelData.name
                Layout.fillWidth: true
                icon: "settings_input_component"
                tint: Theme.settingsAccent
                title: modelData.name

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 16
                    SerialChoiceField {
                        objectName: "baudField"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: I18n.t("fc.serial.baud_rate")
                        tooltip: I18n.t("fc.serial.baud_rate.tooltip")
                        options: tab.controller.baudOptions
                        selectedIndex: card.modelData.baudIndex
                        fallback: card.modelData.baudFallback
                        onChosen: index => card.modelData.chooseBaud(index)
                    }
                    SerialChoiceField {
                        objectName: "protocolField"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        label: I18n.t("fc.serial.protocol")
                        tooltip: I18n.t("fc.serial.protocol.tooltip")
                        options: tab.controller.protocolOptions
                        selectedIndex: card.modelData.protocolIndex
                        fallback: card.modelData.protocolFallback
                        onChosen: index => card.modelData.chooseProtocol(index)
                    }
                }
            }
        }

        Item { Layout.preferredHeight: 8 }
    }
}
