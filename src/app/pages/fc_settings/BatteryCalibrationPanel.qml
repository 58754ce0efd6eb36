import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The calibration card's body: the live values, the measured readings, Calibrate and the guide.
ColumnLayout {
    id: panel
    required property var controller
    readonly property var c: controller

    function fixed(v, decimals) { return isFinite(v) ? Number(v).toFixed(decimals) : "--" }

    spacing: 10

    Label {
        text: I18n.t("battery.monitoring.voltage_calibration")
        font.bold: true
        color: Theme.onSurface
    }
    BatteryInfoRow {
        objectName: "liveVoltage"
        text: I18n.t("battery.monitoring.current_voltage") + " " + panel.fixed(panel.c.currentVoltage, 2) + " V"
    }
    BatteryNumberField {
        objectName: "measuredVoltage"
        Layout.fillWidth: true
        label: I18n.t("battery.monitoring.measured_voltage")
        suffix: "V"
        value: panel.c.measuredVoltage
        onSubmitted: v => panel.c.setMeasuredVoltage(v)
    }
    Label {
        text: I18n.t("battery.monitoring.current_calibration")
        font.bold: true
        color: Theme.onSurface
    }
    BatteryInfoRow {
        objectName: "liveCurrent"
        text: I18n.t("battery.monitoring.current_current") + " " + panel.fixed(panel.c.currentCurrent, 1) + " A"
    }
    BatteryNumberField {
        objectName: "measuredCurrent"
        Layout.fillWidth: true
        label: I18n.t("battery.monitoring.measured_current")
        suffix: "A"
        value: panel.c.measuredCurrent
        onSubmitted: v => panel.c.setMeasuredCurrent(v)
    }
    FilledButton {
        objectName: "calibrateButton"
        Layout.fillWidth: true
        text: I18n.t("battery.monitoring.calibrate")
        onClicked: panel.c.calibrateBattery()
    }
    Rectangle {
        objectName: "calibrationGuide"
        Layout.fillWidth: true
        implicitHeight: guide.implicitHeight + 24
        radius: 10
        color: Theme.alpha(Theme.primaryContainer, 30)
        border.color: Theme.alpha(Theme.primary, 30)
        RowLayout {
            id: guide
            anchors.fill: parent
            anchors.margins: 12
            spacing: 10
            AppIcon {
                Layout.alignment: Qt.AlignTop
                name: "lightbulb"
                size: 20
                color: Theme.primary
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Label {
                    text: I18n.t("battery.monitoring.calibration_guide")
                    font.bold: true
                    color: Theme.primary
                }
                Label {
                    Layout.fillWidth: true
                    text: I18n.t("battery.monitoring.calibration_steps")
                    font.pixelSize: 12
                    wrapMode: Text.WordWrap
                    color: Theme.onSurface
                }
            }
        }
    }
}
