/*
 * Holds one constant table that tells the screens how to label, read and follow each telemetry
 * value. Small builder functions fill the rows and leave null the readers or unit key a row does
 * not use; compile-time checks then tie a row's position to its id, which lets lookups index the
 * table directly. The table's C strings are converted once, on first use, into a parallel array of
 * QStrings that the text accessors share. Labels and translated units are instead looked up on
 * each call, so they follow the current language.
 */
#include "telemetry_field.h"

#include "models/telemetry_data.h"
#include "translations/app_translations.h"

#include <array>

namespace {

using T = TelemetryField;
using D = TelemetryData;

// A number row.
constexpr T number(T::Id id, const char *labelKey, const char *icon, const char *unit, T::Reader read,
                   T::Signal changed) {
    // The values go by position, in the member order of TelemetryField; here the nulls are unitKey
    // and readText. The label key, icon, unit and unit key share one pointer type, so two of them
    // swapped would still compile.
    return T{id, labelKey, icon, unit, nullptr, read, nullptr, changed};
}

// A number row whose unit is a translation key.
constexpr T numberIn(T::Id id, const char *labelKey, const char *icon, const char *unitKey, T::Reader read,
                     T::Signal changed) {
    // The plain unit stays empty because shownUnit() prefers unitKey. For Satellites, unitText()
    // is therefore empty while shownUnit() gives the translation of "display.unit.count".
    return T{id, labelKey, icon, "", unitKey, read, nullptr, changed};
}

// A row whose value is a text, such as the flight mode. It has no unit and its number reader is
// null, so code that handles rows of both kinds has to test which reader is set before calling it.
constexpr T text(T::Id id, const char *labelKey, const char *icon, T::TextReader read, T::Signal changed) {
    return T{id, labelKey, icon, "", nullptr, nullptr, read, changed};
}

// A value the flight screen counts itself.
constexpr T counted(T::Id id, const char *labelKey, const char *icon, const char *unit, const char *unitKey,
                    T::Signal changed) {
    // Both readers are null, so a caller must supply the value itself. The signal may be null too:
    // BarDistance follows trackPointsChanged, while MaxAltitude has no signal to connect to.
    return T{id, labelKey, icon, unit, unitKey, nullptr, nullptr, changed};
}

// Turns a health flag into a double so that it fits Reader: 1.0 for healthy, 0.0 otherwise. A key
// absent from the map yields an invalid QVariant, whose toBool() is false. The name must match the
// map's key exactly, since a misspelt one reads as 0.0 without any error.
double sensorHealth(const D &d, const char *sensor) {
    // A sensor the flight controller did not report counts as unhealthy.
    return d.sensorHealth().value(QLatin1String(sensor)).toBool() ? 1.0 : 0.0;
}

// clang-format off
constexpr T kFields[] = {
    number(T::BarVoltage, "status.voltage", "battery_full", "V",
           [](const D &d) { return d.batteryVoltage(); }, &D::batteryVoltageChanged),
    // The pack's voltage: the bar divides it by the cell count the user set.
    number(T::BarCellVoltage, "status.cell", "battery_4_bar", "V",
           [](const D &d) { return d.batteryVoltage(); }, &D::batteryVoltageChanged),
    number(T::BarUsedCapacity, "status.used", "battery_charging_full", "mah",
           [](const D &d) { return double(d.usedMah()); }, &D::usedMahChanged),
    number(T::BarCurrent, "status.current", "electric_bolt", "A",
           [](const D &d) { return d.current(); }, &D::currentChanged),
    number(T::BarGroundSpeed, "status.speed", "speed", "km/h",
           [](const D &d) { return d.groundSpeed(); }, &D::groundSpeedChanged),
    number(T::BarAirSpeed, "status.speed", "air", "km/h",
           [](const D &d) { return d.airSpeed(); }, &D::airSpeedChanged),
    number(T::BarRelativeAltitude, "status.alt", "height", "m",
           [](const D &d) { return d.relativeAltitude(); }, &D::relativeAltitudeChanged),
    number(T::BarAbsoluteAltitude, "status.alt", "terrain", "m",
           [](const D &d) { return d.absoluteAltitude(); }, &D::absoluteAltitudeChanged),
    counted(T::BarDistance, "status.distance", "social_distance", "km", nullptr, &D::trackPointsChanged),
    counted(T::BarTotalDistance, "status.total", "route", "km", nullptr, &D::trackPointsChanged),
    number(T::BarThrottle, "status.throttle", "speed", "%",
           [](const D &d) { return double(d.throttle()); }, &D::throttleChanged),
    number(T::BarWindDirection, "status.wind_dir", "explore", "°",
           [](const D &d) { return d.windDirection(); }, &D::windDirectionChanged),
    number(T::BarWindSpeed, "status.wind_speed", "air", "m/s",
           [](const D &d) { return d.windSpeed(); }, &D::windSpeedChanged),
    number(T::BarVerticalSpeed, "status.vspeed", "trending_up", "m/s",
           [](const D &d) { return d.verticalSpeed(); }, &D::verticalSpeedChanged),
    number(T::BarHeading, "status.heading", "compass_calibration", "°",
           [](const D &d) { return d.heading(); }, &D::headingChanged),
    number(T::BarPitch, "status.pitch", "swap_vert", "°",
           [](const D &d) { return d.pitch(); }, &D::pitchChanged),
    number(T::BarRoll, "status.roll", "swap_horiz", "°",
           [](const D &d) { return d.roll(); }, &D::rollChanged),

    number(T::Longitude, "data.longitude", "language", "°",
           [](const D &d) { return d.position().longitude(); }, &D::positionChanged),
    number(T::Latitude, "data.latitude", "my_location", "°",
           [](const D &d) { return d.position().latitude(); }, &D::positionChanged),
    number(T::AbsoluteAltitude, "data.abs_altitude", "height", "m",
           [](const D &d) { return d.absoluteAltitude(); }, &D::absoluteAltitudeChanged),
    number(T::RelativeAltitude, "data.rel_altitude", "align_vertical_bottom", "m",
           [](const D &d) { return d.relativeAltitude(); }, &D::relativeAltitudeChanged),
    text(T::GpsFixType, "data.fix_type", "gps_fixed",
         [](const D &d) -> const QString & { return d.gpsFixType(); }, &D::gpsFixTypeChanged),
    numberIn(T::Satellites, "data.satellites", "satellite_alt", "display.unit.count",
             [](const D &d) { return double(d.satelliteCount()); }, &D::satelliteCountChanged),
    // Dilutions of precision are ratios: no unit.
    number(T::Hdop, "data.hdop", "swap_horiz", "",
           [](const D &d) { return d.hdop(); }, &D::hdopChanged),
    number(T::Vdop, "data.vdop", "swap_vert", "",
           [](const D &d) { return d.vdop(); }, &D::vdopChanged),
    numberIn(T::CourseOverGround, "data.ground_course", "navigation", "display.unit.degree",
             [](const D &d) { return d.courseOverGround(); }, &D::courseOverGroundChanged),
    text(T::FlightMode, "data.flight_mode", "flight_takeoff",
         [](const D &d) -> const QString & { return d.flightMode(); }, &D::flightModeChanged),
    number(T::LockState, "data.lock_state", "lock", "",
           [](const D &d) { return d.armed() ? 1.0 : 0.0; }, &D::armedChanged),
    text(T::LandedState, "data.landing_state", "flight_land",
         [](const D &d) -> const QString & { return d.landedState(); }, &D::landedStateChanged),
    numberIn(T::VerticalSpeed, "data.vertical_speed", "vertical_align_center", "display.unit.meter_per_second",
             [](const D &d) { return d.verticalSpeed(); }, &D::verticalSpeedChanged),
    number(T::Throttle, "data.throttle", "speed", "%",
           [](const D &d) { return double(d.throttle()); }, &D::throttleChanged),
    number(T::Voltage, "data.voltage", "electric_bolt", "V",
           [](const D &d) { return d.batteryVoltage(); }, &D::batteryVoltageChanged),
    number(T::Current, "data.current", "electrical_services", "A",
           [](const D &d) { return d.current(); }, &D::currentChanged),
    number(T::BatteryLevel, "data.remaining", "battery_full", "%",
           [](const D &d) { return double(d.batteryLevel()); }, &D::batteryLevelChanged),
    number(T::BatteryCapacity, "data.capacity", "power", "mAh",
           [](const D &d) { return double(d.batteryCapacity()); }, &D::batteryCapacityChanged),
    // Seconds; shown in minutes.
    numberIn(T::RemainingFlightTime, "data.remaining_time", "timer", "display.unit.minute",
             [](const D &d) { return double(d.remainingFlightTime()); }, &D::remainingFlightTimeChanged),
    number(T::CpuLoad, "data.cpu_load", "memory", "%",
           [](const D &d) { return double(d.cpuLoad()); }, &D::cpuLoadChanged),
    number(T::SystemVoltage, "data.sys_voltage", "power_input", "V",
           [](const D &d) { return d.systemVoltage(); }, &D::systemVoltageChanged),
    number(T::BoardTemperature, "data.board_temp", "device_thermostat", "°C",
           [](const D &d) { return d.boardTemperature(); }, &D::boardTemperatureChanged),
    number(T::SignalStrength, "data.signal_strength", "signal_cellular_alt", "%",
           [](const D &d) { return double(d.rssi()); }, &D::rssiChanged),
    number(T::LinkQuality, "data.link_quality", "link", "%",
           [](const D &d) { return double(d.linkQuality()); }, &D::linkQualityChanged),
    number(T::GyroHealth, "data.gyro", "check_circle", "",
           [](const D &d) { return sensorHealth(d, "3D_GYRO"); }, &D::sensorHealthChanged),
    number(T::AccelerometerHealth, "data.accel", "check_circle", "",
           [](const D &d) { return sensorHealth(d, "3D_ACCEL"); }, &D::sensorHealthChanged),
    number(T::MagnetometerHealth, "data.mag", "check_circle", "",
           [](const D &d) { return sensorHealth(d, "3D_MAG"); }, &D::sensorHealthChanged),
    number(T::BarometerHealth, "data.baro", "check_circle", "",
           [](const D &d) { return sensorHealth(d, "ABSOLUTE_PRESSURE"); }, &D::sensorHealthChanged),
    number(T::GpsHealth, "data.gps", "check_circle", "",
           [](const D &d) { return sensorHealth(d, "GPS"); }, &D::sensorHealthChanged),
    // The flight's totals: the record never carries them.
    counted(T::MaxAltitude, "data.max_altitude", "trending_up", "m", nullptr, nullptr),
    counted(T::MaxGroundSpeed, "data.max_speed", "speed", "km/h", nullptr, nullptr),
    counted(T::FlightTime, "data.flight_time", "timelapse", "", "display.unit.minute", nullptr),
    counted(T::TotalDistance, "data.total_distance", "route", "km", nullptr, nullptr),
    number(T::WindSpeed, "data.wind_speed", "air", "m/s",
           [](const D &d) { return d.windSpeed(); }, &D::windSpeedChanged),
    number(T::WindDirection, "data.wind_dir", "explore", "°",
           [](const D &d) { return d.windDirection(); }, &D::windDirectionChanged),
    number(T::VibrationX, "data.vibration_x", "vibration", "m/s²",
           [](const D &d) { return d.vibrationX(); }, &D::vibrationXChanged),
    number(T::VibrationY, "data.vibration_y", "vibration", "m/s²",
           [](const D &d) { return d.vibrationY(); }, &D::vibrationYChanged),
    number(T::VibrationZ, "data.vibration_z", "vibration", "m/s²",
           [](const D &d) { return d.vibrationZ(); }, &D::vibrationZChanged),

    number(T::AirSpeed, "dialog.air_speed", "air", "km/h",
           [](const D &d) { return d.airSpeed(); }, &D::airSpeedChanged),
    number(T::GroundSpeed, "dialog.ground_speed", "speed", "km/h",
           [](const D &d) { return d.groundSpeed(); }, &D::groundSpeedChanged),
    // The record's own per-cell figure.
    number(T::CellVoltage, "status.cell", "battery_4_bar", "V",
           [](const D &d) { return d.cellVoltage(); }, &D::cellVoltageChanged),
    number(T::Rssi, "status.rssi", "signal_cellular_alt", "%",
           [](const D &d) { return double(d.rssi()); }, &D::rssiChanged),
};
// clang-format on

static_assert(std::size(kFields) == T::Count, "one row per id");
// The row count alone would not notice two rows in the wrong order, and of() would then return the
// wrong field. With Hdop (23) and Vdop (24) swapped, for example, the count still matches, but row
// 23 carries id 24 and the build stops here.
static_assert(
    [] {
        // Rows with neither reader pass, as counted() builds them; only a row with both is
        // refused.
        for (int i = 0; i < T::Count; ++i)
            if (kFields[i].id != i || (kFields[i].read && kFields[i].readText))
                return false;
        return true;
    }(),
    "rows in the order of their ids, each with at most one reader");

// The strings of one row as QStrings, kept at the same index as the row in kFields. The unitKey is
// left out, as only shownUnit() needs it.
struct Texts {
    // The translation key, not the translated label, so it stays valid when the language changes.
    QString labelKey;
    QString icon;
    // Empty for rows without a unit and also for rows that name a unitKey.
    QString unit;
};

// Built on the first call, not at program start, and kept until exit, so references into it can be
// handed out. C++ guarantees that the initialisation of a local static runs once even if several
// threads arrive together.
const std::array<Texts, T::Count> &texts() {
    static const std::array<Texts, T::Count> made = [] {
        std::array<Texts, T::Count> all;
        // Each row writes the slot of its own id, and the checks above ensure that no slot is left
        // unfilled. Keys and icon names are plain ASCII, so Latin-1 is enough; units need UTF-8
        // for signs such as "°" and "m/s²", which Latin-1 decoding would split into wrong
        // characters.
        for (const T &f : kFields)
            all[f.id] = {QString::fromLatin1(f.labelKey), QString::fromLatin1(f.icon), QString::fromUtf8(f.unit)};
        return all;
    }();
    return made;
}

} // namespace

// The span views the constant table itself, so it stays valid for the whole run. Rows come in enum
// order, which makes all()[id] the same row as of(id).
std::span<const TelemetryField> TelemetryField::all() { return kFields; }

// The index is not range-checked: id must be from 0 to Count - 1. Count is one past the last row,
// so a number taken from elsewhere has to be checked before it is cast to Id.
const TelemetryField &TelemetryField::of(Id id) { return kFields[id]; }

// Found through the row's id, so the reference points into the shared array and outlives even a
// temporary copy of the row.
const QString &TelemetryField::labelKeyText() const { return texts()[id].labelKey; }
const QString &TelemetryField::iconText() const { return texts()[id].icon; }
// For display use shownUnit(), since this one ignores unitKey.
const QString &TelemetryField::unitText() const { return texts()[id].unit; }

// Translated anew on each call and not cached, so a screen has to call it again after a language
// change.
QString TelemetryField::label() const { return AppTranslations::tr(labelKeyText()); }

// Names the unit only; scaling the value is the caller's task. RemainingFlightTime reads 600 for
// ten minutes while its unit is the minute, so the number must be divided by 60 first, and
// kNoEstimate (-1) must be caught before that.
QString TelemetryField::shownUnit() const {
    // A row with a unitKey converts it on each call, while the others return a shared copy of the
    // stored text.
    return unitKey ? AppTranslations::tr(QString::fromLatin1(unitKey)) : unitText();
}
