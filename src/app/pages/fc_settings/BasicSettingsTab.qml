import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Skyvane
import Skyvane.Core

// The basic tab: one card of ten items, each its title, description and editor (a number entry
// with its unit, or the orientation dropdown). Until the tab has read the vehicle's values the
// editors are progress circles.
Item {
    id: tab
    objectName: "basicSettingsTab"
    required property var controller

    // Shown order; keys are whole literals.
    readonly property var items: [
        { id: "AHRS_ORIENTATION", title: I18n.t("fc.basic.ahrs_orientation.title"),
          desc: I18n.t("fc.basic.ahrs_orientation.desc"), unit: "" },
        { id: "RTL_ALTITUDE", title: I18n.t("fc.basic.rtl_altitude.title"),
          desc: I18n.t("fc.basic.rtl_altitude.desc"), unit: I18n.t("fc.basic.rtl_altitude.unit") },
        { id: "WP_LOITER_RAD", title: I18n.t("fc.basic.wp_loiter_rad.title"),
          desc: I18n.t("fc.basic.wp_loiter_rad.desc"), unit: I18n.t("fc.basic.wp_loiter_rad.unit") },
        { id: "NAVL1_PERIOD", title: I18n.t("fc.basic.navl1_period.title"),
          desc: I18n.t("fc.basic.navl1_period.desc"), unit: I18n.t("fc.basic.navl1_period.unit") },
        { id: "ROLL_LIMIT_DEG", title: I18n.t("fc.basic.roll_limit_deg.title"),
          desc: I18n.t("fc.basic.roll_limit_deg.desc"), unit: I18n.t("fc.basic.roll_limit_deg.unit") },
        { id: "PTCH_LIM_MAX_DEG", title: I18n.t("fc.basic.pitch_lim_max_deg.title"),
          desc: I18n.t("fc.basic.pitch_lim_max_deg.desc"), unit: I18n.t("fc.basic.pitch_lim_max_deg.unit") },
        { id: "PTCH_LIM_MIN_DEG", title: I18n.t("fc.basic.pitch_lim_min_deg.title"),
          desc: I18n.t("fc.basic.pitch_lim_min_deg.desc"), unit: I18n.t("fc.basic.pitch_lim_min_deg.unit") },
        { id: "FBWB_CLIMB_RATE", title: I18n.t("fc.basic.fbwb_climb_rate.title"),
          desc: I18n.t("fc.basic.fbwb_climb_rate.desc"), unit: I18n.t("fc.basic.fbwb_climb_rate.unit") },
        { id: "THR_MIN", title: I18n.t("fc.basic.thr_min.title"),
          desc: I18n.t("fc.basic.thr_min.desc"), unit: I18n.t("fc.basic.thr_min.unit") },
        { id: "THR_MAX", title: I18n.t("fc.basic.thr_max.title"),
          desc: I18n.t("fc.basic.thr_max.desc"), unit: I18n.t("fc.basic.thr_max.unit") }
    ]

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: scroll.availableWidth
            spacing: 0

            HeaderCard {
                Layout.fillWidth: true
                Layout.margins: 16
                icon: "settings"
                tint: Theme.settingsAccent
                title: I18n.t("fc.basic.title")

                Repeater {
                    model: tab.items
                    delegate: BasicSettingsItem {
                        required property var modelData
                        required property int index
                        Layout.fillWidth: true
                        controller: tab.controller
                        itemId: modelData.id
                        title: modelData.title
                        description: modelData.desc
                        unit: modelData.unit
                        last: index === tab.items.length - 1
                    }
                }
            }
        }
    }
}
