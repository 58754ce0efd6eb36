import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The takeoff tab: the basic card (altitude, distance, maximum throttle), then the advanced card
// (how the launch is detected and the throttle shaped).
ScrollView {
    id: tab
    required property var controller

    objectName: "throwSettingsTab"
    contentWidth: availableWidth
    clip: true

    readonly property var fields: controller.fields

    ColumnLayout {
        width: tab.availableWidth - 48
        x: 24
        spacing: 16

        Item { Layout.preferredHeight: 8 }

        HeaderCard {
            objectName: "throwBasicCard"
            Layout.fillWidth: true
            icon: "flight_takeoff"
            tint: Theme.settingsAccent
            title: I18n.t("fc.throw.basic")

            ThrowParamField {
                Layout.fillWidth: true
                tab: tab.controller
                field: tab.fields.field("TKOFF_ALT")
                label: I18n.t("fc.throw.altitude")
                description: I18n.t("fc.throw.altitude_desc")
                unit: I18n.t("fc.throw.unit.meter")
            }
            ThrowParamField {
                Layout.fillWidth: true
                tab: tab.controller
                field: tab.fields.field("TKOFF_DIST")
                label: I18n.t("fc.throw.distance")
                description: I18n.t("fc.throw.distance_desc")
                unit: I18n.t("fc.throw.unit.meter")
            }
            ThrowParamField {
                Layout.fillWidth: true
                tab: tab.controller
                field: tab.fields.field("TKOFF_THR_MAX")
                label: I18n.t("fc.throw.thr_max")
                description: I18n.t("fc.throw.thr_max_desc")
                unit: I18n.t("fc.throw.unit.percent")
            }
        }

        HeaderCard {
            objectName: "throwAdvancedCard"
            Layout.fillWidth: true
            icon: "tune"
            tint: Theme.tertiary
            title: I18n.t("fc.throw.advanced")

            ThrowParamField {
                Layout.fillWidth: true
                tab: tab.controller
                field: tab.fields.field("TKOFF_ACCEL_CNT")
                label: I18n.t("fc.throw.accel_count")
                description: I18n.t("fc.throw.accel_count_desc")
                unit: I18n.t("fc.throw.unit.times")
            }
            ThrowParamField {
                Layout.fillWidth: true
                tab: tab.controller
                field: tab.fields.field("TKOFF_THR_MINACC")
                label: I18n.t("fc.throw.min_accel")
                description: I18n.t("fc.throw.min_accel_desc")
                unit: I18n.t("fc.throw.unit.meter_per_square")
            }
            ThrowParamField {
                Layout.fillWidth: true
                tab: tab.controller
                field: tab.fields.field("TKOFF_THR_DELAY")
                label: I18n.t("fc.throw.delay")
                description: I18n.t("fc.throw.delay_desc")
                unit: I18n.t("fc.throw.unit.decisecond")
            }
            ThrowParamField {
                Layout.fillWidth: true
                tab: tab.controller
                field: tab.fields.field("TKOFF_THR_MINSPD")
                label: I18n.t("fc.throw.min_speed")
                description: I18n.t("fc.throw.min_speed_desc")
                unit: I18n.t("fc.throw.unit.meter_per_second")
            }
            ThrowParamField {
                Layout.fillWidth: true
                tab: tab.controller
                field: tab.fields.field("TKOFF_TIMEOUT")
                label: I18n.t("fc.throw.timeout")
                description: I18n.t("fc.throw.timeout_desc")
                unit: I18n.t("fc.throw.unit.second")
            }
            ThrowParamField {
                Layout.fillWidth: true
                tab: tab.controller
                field: tab.fields.field("TKOFF_THR_MAX_T")
                label: I18n.t("fc.throw.thr_max_time")
                description: I18n.t("fc.throw.thr_max_time_desc")
                unit: I18n.t("fc.throw.unit.second")
            }
            ThrowParamField {
                Layout.fillWidth: true
                tab: tab.controller
                field: tab.fields.field("TKOFF_THR_SLEW")
                label: I18n.t("fc.throw.thr_slew")
                description: I18n.t("fc.throw.thr_slew_desc")
                unit: I18n.t("fc.throw.unit.percent_per_second")
            }
        }

        Item { Layout.preferredHeight: 8 }
    }
}
