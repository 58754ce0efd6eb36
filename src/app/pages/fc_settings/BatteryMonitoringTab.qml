import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The battery-monitoring tab: live values, monitor kind and capacity, board and sensor with the
// two scalings, and the calibration against a multimeter. Every value and action belongs to the
// tab's controller (BatteryMonitoringController).
Item {
    id: tab
    required property var controller
    readonly property var c: controller

    function levelColor(level) {
        switch (level) {
        case BatteryMonitoringController.Good: return Theme.success
        case BatteryMonitoringController.Caution: return Theme.warning
        case BatteryMonitoringController.Danger: return Theme.error
        case BatteryMonitoringController.Calm: return Theme.primary
        }
        return Theme.onSurface
    }
    function fixed(v, decimals) { return isFinite(v) ? Number(v).toFixed(decimals) : "--" }

    // A failed write shows the controller's value again.
    Connections {
        target: tab.c
        function onShownAgain(id) {
            const editors = {
                "voltMult": voltMultField.input, "ampPerVolt": ampPerVoltField.input,
                "capacity": capacityField.input, "monitor": monitorChoice, "board": boardChoice,
                "sensor": sensorChoice
            }
            const editor = editors[id]
            if (editor)
                editor.showValue()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            spacing: 10
            AppIcon { name: "battery_charging_full"; size: 24; color: Theme.primary }
            Label {
                Layout.fillWidth: true
                text: I18n.t("battery.monitoring")
                font.pixelSize: 18
                font.weight: Font.DemiBold
                color: Theme.onSurface
            }
        }

        BusyIndicator {
            objectName: "batteryLoading"
            Layout.alignment: Qt.AlignCenter
            Layout.fillHeight: true
            visible: tab.c.isLoading
            running: visible
        }

        ScrollView {
            id: scroll
            objectName: "batteryBody"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !tab.c.isLoading
            contentWidth: availableWidth
            clip: true

            ColumnLayout {
                width: scroll.availableWidth - 32
                x: 16
                spacing: 16

                HeaderCard {
                    objectName: "realtimeCard"
                    Layout.fillWidth: true
                    icon: "monitor_heart"
                    title: I18n.t("battery.monitoring.realtime")
                    GridLayout {
                        Layout.fillWidth: true
                        columns: 2
                        columnSpacing: 12
                        rowSpacing: 12
                        BatteryStatusTile {
                            objectName: "voltageTile"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            icon: "bolt"
                            label: I18n.t("battery.monitoring.voltage")
                            value: tab.fixed(tab.c.currentVoltage, 2) + "V"
                            valueColor: tab.c.cells > 0 ? tab.levelColor(tab.c.voltageLevel(tab.c.currentVoltage)) : Theme.onSurface
                        }
                        BatteryStatusTile {
                            objectName: "currentTile"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            icon: "electrical_services"
                            label: I18n.t("battery.monitoring.current")
                            value: tab.fixed(tab.c.currentCurrent, 1) + "A"
                            valueColor: tab.levelColor(tab.c.currentLevel(tab.c.currentCurrent))
                        }
                        BatteryStatusTile {
                            objectName: "chargeTile"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            icon: "battery_full"
                            label: I18n.t("battery.monitoring.percentage")
                            value: tab.fixed(tab.c.batteryPercentage, 0) + "%"
                            note: tab.c.chargeReported ? I18n.t("battery.monitoring.charge_reported")
                                                       : I18n.t("battery.monitoring.charge_estimated").replace("{cells}", tab.c.cells)
                            valueColor: tab.levelColor(tab.c.chargeLevel(tab.c.batteryPercentage))
                        }
                        BatteryStatusTile {
                            objectName: "capacityTile"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            icon: "power"
                            label: I18n.t("battery.monitoring.capacity")
                            value: tab.fixed(tab.c.battCapacity, 0) + "mAh"
                        }
                    }
                }

                HeaderCard {
                    objectName: "monitorCard"
                    Layout.fillWidth: true
                    icon: "settings"
                    title: I18n.t("battery.monitoring.config")
                    BatteryChoiceField {
                        id: monitorChoice
                        objectName: "monitorType"
                        Layout.fillWidth: true
                        label: I18n.t("battery.monitoring.monitor_type")
                        options: tab.c.monitorTypeOptions
                        value: tab.c.battMonitorType
                        onChosen: key => tab.c.setBattMonitorType(key)
                    }
                    BatteryNumberField {
                        id: capacityField
                        objectName: "capacity"
                        Layout.fillWidth: true
                        label: I18n.t("battery.monitoring.capacity_mah")
                        value: tab.c.battCapacity
                        onSubmitted: v => tab.c.setBattCapacity(v)
                    }
                }

                HeaderCard {
                    objectName: "hardwareCard"
                    Layout.fillWidth: true
                    icon: "memory"
                    title: I18n.t("battery.monitoring.hardware")
                    BatteryChoiceField {
                        id: boardChoice
                        objectName: "hwVersion"
                        Layout.fillWidth: true
                        label: I18n.t("battery.monitoring.hw_version")
                        options: tab.c.hwVersionOptions
                        value: tab.c.hwVersion
                        active: tab.c.hwVersionEnabled
                        onChosen: key => tab.c.setHwVersion(key)
                    }
                    BatteryChoiceField {
                        id: sensorChoice
                        objectName: "sensorType"
                        Layout.fillWidth: true
                        label: I18n.t("battery.monitoring.sensor_type")
                        options: tab.c.sensorTypeOptions
                        value: tab.c.sensorType
                        active: tab.c.sensorTypeEnabled
                        onChosen: key => tab.c.setSensorType(key)
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 12
                        BatteryNumberField {
                            id: voltMultField
                            objectName: "voltMult"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            label: I18n.t("battery.monitoring.volt_mult")
                            value: tab.c.voltMult
                            active: tab.c.voltMultEnabled
                            onSubmitted: v => tab.c.setVoltMult(v)
                        }
                        BatteryNumberField {
                            id: ampPerVoltField
                            objectName: "ampPerVolt"
                            Layout.fillWidth: true
                            Layout.preferredWidth: 1
                            label: I18n.t("battery.monitoring.amp_per_volt")
                            value: tab.c.ampPerVolt
                            active: tab.c.ampPerVoltEnabled && tab.c.voltMultEnabled
                            onSubmitted: v => tab.c.setAmpPerVolt(v)
                        }
                    }
                }

                HeaderCard {
                    objectName: "calibrationCard"
                    Layout.fillWidth: true
                    icon: "tune"
                    title: I18n.t("battery.monitoring.calibration")
                    BatteryCalibrationPanel {
                        Layout.fillWidth: true
                        controller: tab.c
                    }
                }

                Item { Layout.preferredHeight: 8 }
            }
        }
    }
}
