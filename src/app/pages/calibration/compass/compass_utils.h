#pragma once

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>

// Words for ArduPilot compass identities and the onboard compass calibration. Every function here
// is pure: texts are looked up in the current language at call time, and values without a table
// entry give an "Unknown" text instead of failing.

// State of one onboard compass calibration run (declaration order matters to nobody but readers).
enum class CompassCalStatus { notStarted, waitingToStart, runningStepOne, runningStepTwo, success, failed };
// "CompassCalStatus." followed by the value's name.
QString toString(CompassCalStatus status);

// An ArduPilot compass device id: bus type (bits 0-2), bus number (3-7), address (8-15), device
// type (16 and up, arithmetic shift).
class CompassDeviceUtils {
public:
    struct DeviceId {
        int64_t busType = 0;
        int64_t bus = 0;
        int64_t address = 0;
        int64_t devType = 0;
    };
    static DeviceId split(int64_t id);

    // The sensor name of the id's device type (logs the decoded fields).
    static QString parseArduPilotDeviceId(int64_t id);
    static QString getBusTypeString(int64_t busType);
    static QString getCompassTypeFromDevType(int64_t devType);
    // One line for a compass card: "QMC5883L via I2C-1 (Addr: 0xD)", "HMC5883_OLD via DRONECAN".
    static QString getDetailedDeviceInfo(int64_t id);
    static QString getPriorityIdDescription(int64_t priorityId);
    // Colour of a health status word; grey for an unknown word.
    static QColor getHealthColor(const QString &healthStatus);
};

class CompassDriverUtils {
public:
    // Names of the drivers that COMPASS_DISBLMSK leaves enabled, in bit order.
    static QStringList updateSupportedCompassTypes(int64_t disableMask);
};

class CompassStatusTextParser {
public:
    using Callback = std::function<void(int64_t compassNumber, int64_t deviceId, const QString &info)>;
    // Calls back for the first "Compass #N: id D, info" in the text; numbers that do not fit a
    // signed 64-bit integer make the text count as not matching.
    static void parseCompassInfoFromStatusText(const QString &text, const Callback &onInfo);
};

class CompassUtils {
public:
    static QString getOffsetStatusText(int64_t x, int64_t y, int64_t z);
    static QString getOrientationName(int64_t orientation);
    static QString getCalibrationStatusText(int64_t status);
    static QString getCalibrationSuggestion(int64_t status);
    // "Please move towards Forward、Left" for components beyond ±0.3; empty when none is.
    static QString generateMovementSuggestion(double x, double y, double z);
    // Whether a value holds a whole number, or any number (a number written as text counts as
    // neither).
    static bool isIntegerValue(const QVariant &value);
    static bool isNumberValue(const QVariant &value);
};
