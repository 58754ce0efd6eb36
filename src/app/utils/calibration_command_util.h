#pragma once

#include <QString>

#include <array>

// The preflight calibrations started with MAV_CMD_PREFLIGHT_CALIBRATION, each with its seven
// command parameters.
enum class CalibrationType { accelerometer, boardLevel };

struct CalibrationParams {
    std::array<double, 7> params{}; // param1 .. param7
};
CalibrationParams calibrationParams(CalibrationType type);
// "CalibrationType.accelerometer", "CalibrationType.boardLevel".
QString toString(CalibrationType type);

// Builders and senders of the calibration commands (COMMAND_LONG through MavlinkCommandUtil's
// frame header and sink). Each returns once the frame is handed over; a failure is logged and
// thrown to the caller.
class CalibrationCommandUtil {
public:
    CalibrationCommandUtil() = delete;

    // COMMAND_LONG with param4, param6 and param7 0.
    static void sendCalibrationCommand(int command, double param1, double param2 = 0, double param3 = 0,
                                       double param5 = 0, int confirmation = 0);
    // Sends only param5 of the calibration type.
    static void startCalibration(CalibrationType type);
    static void startMagCalibration();
    static void acceptMagCalibration();
    static void cancelMagCalibration();
    static void startAirspeedCalibration();
    static void sendAccelCalPosition(int position);
};
