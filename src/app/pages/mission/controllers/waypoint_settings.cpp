/*
 * Builds the settings panel's rows for a mission command and does the arithmetic behind them.
 * Small builders fill one SettingsRow each, and rowsFor arranges them per command. sliderState,
 * parseTyped and selectedOption then take such a row, with a stored value or typed text, and work
 * out what to show or accept. No state is kept and the mission item is not touched here: a row
 * only names its slot and, as text, its edit operation, so that text has to stay equal to the name
 * of an update method on the controller for the same command.
 */
#include "waypoint_settings.h"

#include <QVariantMap>

#include <algorithm>
#include <cmath>

// Each option goes out as a map with the keys value and label, because Option is a plain struct
// with no properties that QML could read.
QVariantList SettingsRow::optionList() const {
    QVariantList list;
    for (const Option &o : options)
        list.append(QVariantMap{{QStringLiteral("value"), o.value}, {QStringLiteral("label"), o.label}});
    return list;
}

namespace {

SettingsRow altitudeRow() {
    SettingsRow r;
    r.label = QStringLiteral("mission.waypoint.altitude");
    r.slot = SettingsRow::kAltitudeSlot;
    r.unit = QStringLiteral("m");
    r.minimum = 0;
    r.maximum = 20000;
    // 40000 divisions over 20000 m make half a metre each, the same as the button step, so change
    // range, divisions and step together.
    r.divisions = 40000;
    r.step = 0.5;
    r.operation = QStringLiteral("updateAltitude");
    return r;
}

// The step is fixed at 1, and the callers pass maximum minus minimum as divisions so that dragging
// moves in whole units too: 10 to 1000 has 990.
SettingsRow slider(const char *label, int slot, const char *unit, double minimum, double maximum, int divisions,
                   const char *operation, std::optional<double> nanSubstitute = std::nullopt,
                   const char *description = nullptr) {
    SettingsRow r;
    r.label = QLatin1String(label);
    r.slot = slot;
    // The degree sign takes two bytes in UTF-8, so reading the unit as Latin-1 would show two
    // characters; the other texts are plain ASCII keys.
    r.unit = QString::fromUtf8(unit);
    r.minimum = minimum;
    r.maximum = maximum;
    r.divisions = divisions;
    r.step = 1;
    r.nanSubstitute = nanSubstitute;
    if (description)
        r.description = QLatin1String(description);
    r.operation = QLatin1String(operation);
    return r;
}

// The range stays at its default of 0 to 0, so sliderState and parseTyped have no use for a choice
// row; selectedOption reads it instead.
SettingsRow choice(const char *label, int slot, std::vector<SettingsRow::Option> options, const char *description,
                   const char *operation) {
    SettingsRow r;
    r.label = QLatin1String(label);
    r.isChoice = true;
    r.slot = slot;
    r.options = std::move(options);
    r.description = QLatin1String(description);
    r.operation = QLatin1String(operation);
    return r;
}

// The slot is an argument because it differs by command: 1 for command 19 and 0 for command 31,
// while the xtrack location is in slot 3 for both.
SettingsRow headingRequired(int slot) {
    return choice("mission.waypoint.heading_required", slot,
                  {{0, QStringLiteral("mission.waypoint.heading_required.no")},
                   {1, QStringLiteral("mission.waypoint.heading_required.yes")}},
                  "mission.waypoint.heading_required.desc", "updateHeadingRequired");
}

SettingsRow xtrackLocation() {
    return choice("mission.waypoint.xtrack_location", 3,
                  {{0, QStringLiteral("mission.waypoint.xtrack_location.center")},
                   {1, QStringLiteral("mission.waypoint.xtrack_location.exit")}},
                  "mission.waypoint.xtrack_location.desc", "updateXtrackLocation");
}

} // namespace

std::vector<SettingsRow> WaypointSettings::rowsFor(int command) {
    switch (command) {
        case 19:
            return {altitudeRow(), slider("mission.waypoint.hover_time", 0, "s", 0, 600, 600, "updateLoiterTime"),
                    headingRequired(1), slider("mission.waypoint.loiter_radius", 2, "m", 10, 1000, 990, "updateRadius"),
                    xtrackLocation()};
        case 31:
            return {altitudeRow(), headingRequired(0),
                    slider("mission.waypoint.loiter_radius", 1, "m", 10, 1000, 990, "updateRadius"), xtrackLocation()};
        case 21:
            // List order is screen order and independent of the slots, which run 0, 3, 1 below the
            // altitude here.
            return {altitudeRow(),
                    slider("mission.waypoint.abort_altitude", 0, "m", 0, 100, 100, "updateAbortAltitude", std::nullopt,
                           "mission.waypoint.abort_altitude.desc"),
                    slider("mission.waypoint.yaw_angle", 3, "°", 0, 359, 359, "updateYawAngle"),
                    choice("mission.waypoint.precision_land_mode", 1,
                           {{0, QStringLiteral("mission.waypoint.precision_land_mode.normal")},
                            {1, QStringLiteral("mission.waypoint.precision_land_mode.opportunistic")},
                            {2, QStringLiteral("mission.waypoint.precision_land_mode.required")}},
                           "mission.waypoint.precision_land_mode.desc", "updatePrecisionLandMode")};
        // Not even an altitude row; without this case the command would fall to the default and
        // get the plain waypoint's rows.
        case 20: return {};
        case 84:
            return {altitudeRow(),
                    choice("mission.waypoint.transition_heading", 1,
                           {{0, QStringLiteral("mission.waypoint.transition_heading.vehicle_default")},
                            {1, QStringLiteral("mission.waypoint.transition_heading.next_waypoint")},
                            {2, QStringLiteral("mission.waypoint.transition_heading.takeoff")},
                            {3, QStringLiteral("mission.waypoint.transition_heading.specified")},
                            {4, QStringLiteral("mission.waypoint.transition_heading.any")}},
                           "mission.waypoint.transition_heading.desc", "updateTransitionHeading"),
                    slider("mission.waypoint.yaw_angle", 3, "°", 0, 359, 359, "updateYawAngle", 0.0,
                           "mission.waypoint.yaw_angle.desc")};
        case 85:
            return {altitudeRow(),
                    choice("mission.waypoint.land_behavior", 0,
                           {{0, QStringLiteral("mission.waypoint.land_behavior.default")},
                            {1, QStringLiteral("mission.waypoint.land_behavior.fw_descent")},
                            {2, QStringLiteral("mission.waypoint.land_behavior.hover_descent")}},
                           "mission.waypoint.land_behavior.desc", "updateLandBehavior"),
                    slider("mission.waypoint.approach_altitude", 2, "m", 0, 500, 500, "updateApproachAltitude", 30.0,
                           "mission.waypoint.approach_altitude.desc"),
                    slider("mission.waypoint.yaw_angle", 3, "°", 0, 359, 359, "updateYawAngle", 0.0,
                           "mission.waypoint.yaw_angle.desc")};
        default:
            return {altitudeRow(), slider("mission.waypoint.hold_time", 0, "s", 0, 300, 300, "updateHoldTime"),
                    slider("mission.waypoint.radius", 1, "m", 0, 100, 100, "updateAcceptRadius"),
                    slider("mission.waypoint.pass_radius", 2, "m", -100, 100, 200, "updatePassRadius")};
    }
}

// Only the display is clamped, not the stored value: an altitude of 25000 shows as "20000.0 m"
// with plus disabled and 19999.5 behind the minus button.
SliderState WaypointSettings::sliderState(const SettingsRow &row, double stored) {
    double v = stored;
    // NaN has to be replaced before the clamp, which would let it through; both comparisons below
    // would then be false and disable both buttons. Infinities need no such step, as the clamp
    // takes them to a limit.
    if (std::isnan(v))
        v = row.nanSubstitute.value_or(row.maximum);
    v = std::clamp(v, row.minimum, row.maximum);
    SliderState s;
    s.shown = v;
    s.text = QString::number(v, 'f', 1) + QLatin1Char(' ') + row.unit;
    s.minusEnabled = v > row.minimum;
    s.plusEnabled = v < row.maximum;
    // Filled in even when the button is disabled: at altitude 0 this is -0.5, so the flags decide
    // whether the value may be used.
    s.afterMinus = v - row.step;
    s.afterPlus = v + row.step;
    return s;
}

std::optional<double> WaypointSettings::parseTyped(const SettingsRow &row, const QString &text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < row.minimum || value > row.maximum)
        return std::nullopt;
    return value;
}

std::optional<int> WaypointSettings::selectedOption(const SettingsRow &row, double stored) {
    if (!std::isfinite(stored))
        return std::nullopt;
    // 2.9 marks option 2 and -0.5 marks option 0. Comparing as double keeps a huge stored value
    // harmless, where converting it to int would be undefined.
    const double truncated = std::trunc(stored);
    for (const SettingsRow::Option &o : row.options)
        if (o.value == truncated)
            return o.value;
    return std::nullopt;
}
