import QtQml
import Skyvane
import Skyvane.Core

// What a list entry shows for its item's command: the kind's name and icon and its value rows.
// Commands without a kind here show their MAVLink name and their raw parameters.
QtObject {
    function kindName(command, commandName) {
        switch (command) {
        case 16: return I18n.t("mission.waypoint.type.normal")
        case 19: return I18n.t("mission.waypoint.type.loiter")
        case 20: return I18n.t("mission.waypoint.type.rtl")
        case 21: return I18n.t("mission.waypoint.type.land")
        case 31: return I18n.t("mission.waypoint.type.loiter_to_alt")
        case 84: return I18n.t("mission.waypoint.type.vtol_takeoff")
        case 85: return I18n.t("mission.waypoint.type.vtol_land")
        default: return commandName
        }
    }

    function kindIcon(command) {
        switch (command) {
        case 19: return "rotate_right"
        case 20: return "home"
        case 21: return "flight_land"
        case 31: return "height"
        case 84: return "flight_takeoff"
        case 85: return "flight_land"
        default: return "place"
        }
    }

    // Rows of one or two value items ({icon, label, value}) for an entry (its item's fields).
    function rows(e) {
        const m = e.metres
        const fixed1 = e.fixed1
        const whole = e.whole
        switch (e.command) {
        case 20:
            return []
        case 19:
            return [[e.altitudeInfo],
                    [{ icon: "rotate_right", label: I18n.t("mission.waypoint.loiter_radius"), value: fixed1(e.param3) + " " + m },
                     { icon: "timer", label: I18n.t("mission.waypoint.hover_time"),
                       value: fixed1(e.param1) + " " + I18n.t("mission.waypoint.edit.hover_time.unit") }]]
        case 31:
            return [[e.altitudeInfo],
                    [{ icon: "height", label: I18n.t("mission.waypoint.loiter_radius"), value: fixed1(e.param2) + " " + m },
                     { icon: "merge_type", label: I18n.t("mission.waypoint.heading_required"),
                       value: e.param1 > 0 ? I18n.t("mission.waypoint.heading_required.yes")
                                           : I18n.t("mission.waypoint.heading_required.no") }]]
        case 21:
            return [[e.altitudeInfo,
                     { icon: "flight_land", label: I18n.t("mission.waypoint.land.mode"), value: I18n.t("mission.waypoint.land.landing") }],
                    [{ icon: "vertical_align_bottom", label: I18n.t("mission.waypoint.abort_altitude"), value: fixed1(e.param1) + " " + m },
                     { icon: "gps_fixed", label: I18n.t("mission.waypoint.precision_mode"), value: whole(e.param2) }]]
        case 84:
            // The takeoff kind keeps its transition heading in param2 and uses neither param1
            // nor a speed: the entry shows the altitude and the transition heading it sends.
            return [[e.altitudeInfo],
                    [{ icon: "navigation", label: I18n.t("mission.waypoint.transition_heading"),
                       value: whole(Math.max(0, Math.min(4, e.param2))) }]]
        case 85:
            return [[e.altitudeInfo],
                    [{ icon: "flight_land", label: I18n.t("mission.waypoint.land_behavior"), value: whole(e.param1) },
                     { icon: "height", label: I18n.t("mission.waypoint.approach_altitude"), value: fixed1(e.param3) + " " + m }]]
        case 16:
            return [[e.altitudeInfo],
                    [{ icon: "timelapse", label: I18n.t("mission.waypoint.hold_time"),
                       value: fixed1(e.param1) + " " + I18n.t("mission.waypoint.edit.hover_time.unit") },
                     { icon: "route", label: I18n.t("mission.waypoint.pass_radius"), value: fixed1(e.param3) + " m" }]]
        default: {
            // The dialect's parameter names (English only: other languages number them) and the
            // values as they are, two to a row.
            const rows = e.carriesPosition ? [[e.altitudeInfo]] : []
            const raw = e.rawParameters
            for (let i = 0; i < raw.length; i += 2)
                rows.push(raw.slice(i, i + 2).map(p => ({
                    icon: "tune", value: p.value,
                    label: I18n.t("mission.waypoint.param_label").replace("{name}", p.label).replace("{n}", p.index) })))
            return rows
        }
        }
    }
}
