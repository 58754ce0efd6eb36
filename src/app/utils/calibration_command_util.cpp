/*
 * Turns calibration requests into COMMAND_LONG frames. The public starters choose the command
 * number and parameters, and all of them go through sendCalibrationCommand(), which builds the
 * frame and passes it to MavlinkCommandUtil.
 */
#include "calibration_command_util.h"

#include "utils/log_util.h"
#include "utils/mavlink_command_util.h"

#include "mavlink/enums.h"
#include "mavlink/messages.h"

using namespace mavlink::cmd;

CalibrationParams calibrationParams(CalibrationType type) {
    switch (type) {
        case CalibrationType::accelerometer: return {{0, 0, 0, 0, 1, 0, 0}};
        case CalibrationType::boardLevel: return {{0, 0, 0, 0, 2, 0, 0}};
    }
    // Reached only by a value outside the enum; all seven parameters are then 0.
    return {};
}

QString toString(CalibrationType type) {
    switch (type) {
        case CalibrationType::accelerometer: return QStringLiteral("CalibrationType.accelerometer");
        case CalibrationType::boardLevel: return QStringLiteral("CalibrationType.boardLevel");
    }
    return {};
}

void CalibrationCommandUtil::sendCalibrationCommand(int command, double param1, double param2, double param3,
                                                    double param5, int confirmation) {
    MavlinkCommandUtil::runLogged("发送校准命令失败: ", true, [&] {
        MavlinkCommandUtil::send(
            MavlinkCommandUtil::commandLong(command, {param1, param2, param3, 0, param5, 0, 0}, confirmation));
    });
}

void CalibrationCommandUtil::startCalibration(CalibrationType type) {
    MavlinkCommandUtil::runLogged("发送校准命令错误: ", true, [&] {
        // Index 4 is param5, counted from zero: 1 for the accelerometer, 2 for board level. The
        // other entries are 0, so nothing is lost by passing just this one.
        sendCalibrationCommand(kPreflightCalibration, 0, 0, 0, calibrationParams(type).params[4]);
    });
}

void CalibrationCommandUtil::startMagCalibration() {
    MavlinkCommandUtil::runLogged("发送磁罗盘校准命令错误: ", true, [] {
        // all compasses, retry on failure, save automatically
        sendCalibrationCommand(kDoStartMagCal, 0, 1, 1, 0, 1);
        // Comes after the send, so an exception thrown there skips this message.
        LogUtil::d(QStringLiteral("开始磁罗盘校准"));
    });
}

void CalibrationCommandUtil::acceptMagCalibration() { sendCalibrationCommand(kDoAcceptMagCal, 0, 0, 0, 0, 1); }

void CalibrationCommandUtil::cancelMagCalibration() { sendCalibrationCommand(kDoCancelMagCal, 0, 0, 0, 0, 1); }

void CalibrationCommandUtil::startAirspeedCalibration() {
    MavlinkCommandUtil::runLogged("发送空速校准命令错误: ", true, [] {
        // Shares its command number with startCalibration(); what sets it apart is the 1 in param3
        // with param5 left at 0.
        sendCalibrationCommand(kPreflightCalibration, 0, 0, 1, 0, 1);
        LogUtil::d(QStringLiteral("开始空速校准"));
    });
}

void CalibrationCommandUtil::sendAccelCalPosition(int position) {
    MavlinkCommandUtil::runLogged("发送加速度计校准姿态位置命令错误: ", true, [&] {
        LogUtil::d(QStringLiteral("position=") + QString::number(position));
        // The position travels in param1, and every other parameter and the confirmation keep
        // their default 0.
        sendCalibrationCommand(kAccelcalVehiclePos, position);
        LogUtil::d(QStringLiteral("发送加速度计校准姿态位置: ") + QString::number(position));
    });
}
