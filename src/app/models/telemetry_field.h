#pragma once

#include <QString>

#include <span>

class TelemetryData;

// One value of the live record as the screens show it: its label, icon and unit, how it is read
// from the record and which signal of the record says it moved. The status bar, the status item
// settings, the more-data dialog and the voice alerts all take their fields from this one table;
// each screen picks the rows it shows and writes the number with its own decimals.
//
// A quantity that two screens name differently has a row for each name: the bar's short "VOL"
// and the dialog's "Voltage" are two rows reading the same voltage. A row without a reader shows
// a value the flight screen counts itself (the track's distances, the flight's totals); its
// signal, where there is one, is the record's change that moves it.
struct TelemetryField {
    enum Id : int {
        // The status bar's items.
        BarVoltage,
        BarCellVoltage,
        BarUsedCapacity,
        BarCurrent,
        BarGroundSpeed,
        BarAirSpeed,
        BarRelativeAltitude,
        BarAbsoluteAltitude,
        BarDistance,
        BarTotalDistance,
        BarThrottle,
        BarWindDirection,
        BarWindSpeed,
        BarVerticalSpeed,
        BarHeading,
        BarPitch,
        BarRoll,
        // The more-data dialog's rows, card by card.
        Longitude,
        Latitude,
        AbsoluteAltitude,
        RelativeAltitude,
        GpsFixType,
        Satellites,
        Hdop,
        Vdop,
        CourseOverGround,
        FlightMode,
        LockState,
        LandedState,
        VerticalSpeed,
        Throttle,
        Voltage,
        Current,
        BatteryLevel,
        BatteryCapacity,
        RemainingFlightTime,
        CpuLoad,
        SystemVoltage,
        BoardTemperature,
        SignalStrength,
        LinkQuality,
        GyroHealth,
        AccelerometerHealth,
        MagnetometerHealth,
        BarometerHealth,
        GpsHealth,
        MaxAltitude,
        MaxGroundSpeed,
        FlightTime,
        TotalDistance,
        WindSpeed,
        WindDirection,
        VibrationX,
        VibrationY,
        VibrationZ,
        // Named as in the display selectors; the voice alerts watch these too.
        AirSpeed,
        GroundSpeed,
        CellVoltage,
        Rssi,
        Count
    };

    using Reader = double (*)(const TelemetryData &);
    using TextReader = const QString &(*)(const TelemetryData &);
    using Signal = void (TelemetryData::*)();

    Id id;
    const char *labelKey;
    // A Material icon name. Rows shown as a state (lock, sensor health) name the icon of their
    // first state; the screen picks the other.
    const char *icon;
    // Written after the value as it stands; empty: no unit.
    const char *unit;
    // A translation key for a unit that differs by language; null: `unit` holds.
    const char *unitKey;
    // Numbers (whole numbers and flags too) read as a double; texts as a text. At most one is set.
    Reader read;
    TextReader readText;
    // Null: the record has no signal for the value.
    Signal changed;

    static std::span<const TelemetryField> all();
    static const TelemetryField &of(Id id);

    // The row's texts, made once per run: copies share them (no allocation per use).
    const QString &labelKeyText() const;
    const QString &iconText() const;
    const QString &unitText() const;
    // The label and the unit in the language of the moment.
    QString label() const;
    QString shownUnit() const;
};
