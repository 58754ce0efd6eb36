/*
 * Fills MAVLink messages for a vehicle and hands them to the link as frames. Each operation
 * follows one path: fill the message struct, apply address(), convert values to the narrower wire
 * types, then send. Commands, parameter messages and the mission acknowledgement run inside
 * runLogged with their own log prefix. The mission list, item and count messages do not, so a link
 * or range error there reaches the caller as an exception. Nothing here waits for the vehicle, so
 * a normal return does not mean that a command was accepted.
 */
#include "mavlink_command_sender.h"

#include "models/waypoint/waypoint.h"
#include "utils/log_util.h"

#include "mavlink/enums.h"
#include "mavlink/messages.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

using namespace mavlink::cmd;
using mavlink::kFrameGlobalRelativeAlt;
using mavlink::kMissionTypeMission;

// Degrees to degrees times 10^7, rounded to the nearest (cutting would move 149.164 to
// 1491639999: degrees * 1e7 is rarely an exact integer in binary); refuses what an int32 cannot hold.
int32_t toDegE7(double degrees) {
    // 149.164 becomes 1491640000. The check must come before the cast, since converting a NaN or
    // an oversized double to int32 is undefined. It guards the integer range only, about ±214.748
    // degrees, so a longitude of 200 passes. An invalid QGeoCoordinate yields NaN and is refused.
    const double scaled = std::round(degrees * 1e7);
    if (!std::isfinite(scaled) || scaled < double(std::numeric_limits<int32_t>::min()) ||
        scaled > double(std::numeric_limits<int32_t>::max()))
        throw std::out_of_range("coordinate out of range: " + std::to_string(degrees));
    return static_cast<int32_t>(scaled);
}

// A parameter name as the 16-byte param_id: NUL padded, the low 8 bits of each character.
// Longer names are refused rather than cut to some other parameter's name.
std::array<char, 16> toParamId(const QString &name) {
    // The braces zero the array, which provides the padding: a 3-character name leaves 13 NULs. A
    // name of exactly 16 characters fills it and has no terminator, so readers must stop at 16.
    std::array<char, 16> id{};
    if (name.size() > qsizetype(id.size()))
        throw std::invalid_argument("parameter name longer than 16 characters: " + name.toStdString());
    for (qsizetype i = 0; i < name.size(); ++i)
        id[size_t(i)] = static_cast<char>(name.at(i).unicode() & 0xFF);
    return id;
}

} // namespace

// Both texts are decoded as UTF-8 because the prefixes are non-ASCII narrow literals. This also
// matches toStdString(), which encodes the messages of the exceptions thrown here as UTF-8.
void MavlinkCommandSender::logFailure(const char *prefix, const std::exception &e) {
    LogUtil::d(QString::fromUtf8(prefix) + QString::fromUtf8(e.what()));
}

// Takes param1 to param7 at indices 0 to 6 and narrows each to float, the wire type. Whole numbers
// stay exact up to 16777216.
mavlink::CommandLong MavlinkCommandSender::commandLong(int command, const std::array<double, 7> &params,
                                                       int confirmation) const {
    mavlink::CommandLong m;
    address(m);
    m.command = static_cast<uint16_t>(command);
    m.confirmation = static_cast<uint8_t>(confirmation);
    m.param1 = float(params[0]);
    m.param2 = float(params[1]);
    m.param3 = float(params[2]);
    m.param4 = float(params[3]);
    m.param5 = float(params[4]);
    m.param6 = float(params[5]);
    m.param7 = float(params[6]);
    return m;
}

// Turns the link's false return into an exception carrying its error text, so callers need no
// result check and the log lines after a send are skipped on failure.
void MavlinkCommandSender::sendFrame(const QByteArray &frame) const {
    QString error;
    if (!m_link.send(frame, &error))
        throw std::runtime_error(error.toStdString());
}

// For commands that need at most four parameters; param5 to param7 go out as 0.
void MavlinkCommandSender::sendCommand(int command, double param1, double param2, double param3, double param4) const {
    runLogged("发送 MAVLink 命令失败: ", false, [&] {
        send(commandLong(command, {param1, param2, param3, param4, 0, 0, 0}));
    });
}

// Param1 = 1 asks the vehicle to write its current parameters to persistent storage. This only
// sends the request; the result comes later in a COMMAND_ACK.
void MavlinkCommandSender::storeParameters() const {
    runLogged("发送参数保存命令失败: ", true, [this] { send(commandLong(kPreflightStorage, {1, 0, 0, 0, 0, 0, 0})); });
}

void MavlinkCommandSender::setMode(int modeNumber) const {
    // Zero is a valid mode number, so only negative ones are stopped here.
    if (modeNumber < 0) {
        LogUtil::d(QStringLiteral("无效的飞行模式编号，未发送: ") + QString::number(modeNumber));
        return;
    }
    // The flag in param1 tells the vehicle to take the mode from param2 as its own custom number:
    // mode 5 goes out as (flag, 5, 0, 0).
    sendCommand(kDoSetMode, mavlink::kModeFlagCustomModeEnabled, modeNumber);
}

// Param2 = 0 is the ordinary request, which the vehicle may refuse after its own checks; it does
// not force arming or disarming.
void MavlinkCommandSender::setArmed(bool armed) const { sendCommand(kComponentArmDisarm, armed ? 1 : 0, 0); }

void MavlinkCommandSender::sendSetMessageInvertCommand() const {
    // The interval is in microseconds: 100000 asks for ATTITUDE every 0.1 s, or 10 times a second.
    sendCommand(kSetMessageInterval, mavlink::Attitude::kId, 100000);
}

void MavlinkCommandSender::requestAutopilotVersion() const {
    // The request names the wanted message by id in param1; the answer arrives as an ordinary
    // AUTOPILOT_VERSION message, not as a return value.
    runLogged("请求飞控版本信息失败: ", false, [this] {
        send(commandLong(kRequestMessage, {mavlink::AutopilotVersion::kId, 0, 0, 0, 0, 0, 0}));
    });
}

void MavlinkCommandSender::requestHomePosition() const {
    runLogged("请求家位置失败: ", false, [this] {
        send(commandLong(kRequestMessage, {mavlink::HomePosition::kId, 0, 0, 0, 0, 0, 0}));
    });
}

void MavlinkCommandSender::rebootAutopilot() const {
    runLogged("发送飞控重启命令失败: ", true, [this] {
        send(commandLong(kPreflightRebootShutdown, {1, 0, 0, 0, 0, 0, 0}));
        LogUtil::d(QStringLiteral("已发送飞控重启命令: autopilot=1, companion=0"));
    });
}

void MavlinkCommandSender::goLocation(const QGeoCoordinate &coordinate, double altitude) const {
    // The altitude is relative to home, as the frame says. Param1 = -1 keeps the vehicle's default
    // speed, and the flag 1 in param2 lets it switch to guided mode for the move.
    sendCommandInt(kDoReposition, kFrameGlobalRelativeAlt, -1, 1, 0, 0, coordinate, altitude);
}

void MavlinkCommandSender::sendCommandInt(int command, int frame, double param1, double param2, double param3,
                                          double param4, const QGeoCoordinate &coordinate, double z) const {
    runLogged("发送COMMAND_INT命令失败: ", false, [&] {
        mavlink::CommandInt m;
        address(m);
        m.frame = static_cast<uint8_t>(frame);
        m.command = static_cast<uint16_t>(command);
        m.param1 = float(param1);
        m.param2 = float(param2);
        m.param3 = float(param3);
        m.param4 = float(param4);
        // The position travels as integers with a step of 1e-7 degree, finer than a float
        // parameter could hold. toDegE7 throws before send() is reached, so an unusable coordinate
        // puts nothing on the link.
        m.x = toDegE7(coordinate.latitude());
        m.y = toDegE7(coordinate.longitude());
        m.z = float(z);
        send(m);
        LogUtil::d(
            QStringLiteral("已发送COMMAND_INT: command=%1, x=%2, y=%3, z=%4").arg(command).arg(m.x).arg(m.y).arg(z));
    });
}

void MavlinkCommandSender::requestParameterList() const {
    runLogged("发送参数列表请求失败: ", false, [this] {
        mavlink::ParamRequestList m;
        address(m);
        send(m);
    });
}

void MavlinkCommandSender::requestParameter(const QString &name) const {
    runLogged("发送参数请求失败: ", false, [&] {
        mavlink::ParamRequestRead m;
        m.param_index = -1; // look up by name
        address(m);
        // An overlong name throws here, before the send, so no request goes out for it.
        m.param_id = toParamId(name);
        send(m);
    });
}

void MavlinkCommandSender::setParameter(const QString &name, int type, double value) const {
    runLogged("发送参数设置失败: ", false, [&] {
        mavlink::ParamSet m;
        // The value is converted numerically to float whatever the type, so an integer parameter
        // of 5 travels as 5.0. Integers above 16777216 may be rounded: 16777217 becomes 16777216.
        m.param_value = float(value);
        address(m);
        m.param_id = toParamId(name);
        m.param_type = static_cast<uint8_t>(type);
        send(m);
    });
}

void MavlinkCommandSender::requestMissionList() const {
    mavlink::MissionRequestList m;
    address(m);
    m.mission_type = kMissionTypeMission;
    send(m);
}

// Asks for the item in its integer form. The sequence number is 16 bits on the wire, so seq must
// lie within 0 to 65535.
void MavlinkCommandSender::requestMissionItem(int seq, int missionType) const {
    mavlink::MissionRequestInt m;
    m.seq = static_cast<uint16_t>(seq);
    address(m);
    m.mission_type = static_cast<uint8_t>(missionType);
    send(m);
}

void MavlinkCommandSender::sendMissionAck() const {
    runLogged("发送任务确认失败: ", false, [this] {
        mavlink::MissionAck m;
        address(m);
        m.type = mavlink::kMissionAccepted;
        m.mission_type = kMissionTypeMission;
        send(m);
    });
}

void MavlinkCommandSender::sendMissionCount(int count) const {
    mavlink::MissionCount m;
    // The count must fit 16 bits, as the cast does not check it.
    m.count = static_cast<uint16_t>(count);
    address(m);
    m.mission_type = kMissionTypeMission;
    send(m);
}

namespace {
// The fields both mission item messages take from a waypoint.
template <typename M>
M missionItemFrom(const MavlinkCommandSender &sender, const Waypoint &w, int seq) {
    // x and y are left to the caller because their type differs between the two messages: float
    // degrees in MISSION_ITEM, int32 degrees times 10^7 in MISSION_ITEM_INT.
    M m;
    m.param1 = float(w.param1);
    m.param2 = float(w.param2);
    m.param3 = float(w.param3);
    m.param4 = float(w.param4);
    m.z = float(w.altitude);
    m.seq = static_cast<uint16_t>(seq);
    m.command = static_cast<uint16_t>(w.command);
    sender.address(m);
    m.frame = static_cast<uint8_t>(w.frame); // the altitude goes back under its own reference
    m.current = w.current ? 1 : 0;
    m.autocontinue = 1;
    m.mission_type = kMissionTypeMission;
    return m;
}
} // namespace

void MavlinkCommandSender::sendMissionItem(const Waypoint &waypoint, int seq) const {
    LogUtil::d(QStringLiteral("发送航点(非INT): seq=%1, command=%2").arg(seq).arg(waypoint.toString()));
    auto m = missionItemFrom<mavlink::MissionItem>(*this, waypoint, seq);
    // Float degrees are coarse: near longitude 149 neighbouring values lie about 0.000015 degrees
    // apart, up to 1.7 m on the ground. The INT variant avoids this.
    m.x = float(waypoint.position.latitude());
    m.y = float(waypoint.position.longitude());
    const QByteArray frame = createMavlinkFrame(m);
    sendFrame(frame);
    LogUtil::d(QStringLiteral("发送 MISSION_ITEM 消息: %1 字节").arg(frame.size()));
}

void MavlinkCommandSender::sendMissionItemInt(const Waypoint &waypoint, int seq) const {
    LogUtil::d(QStringLiteral("发送航点(INT): seq=%1, command=%2").arg(seq).arg(waypoint.command));
    auto m = missionItemFrom<mavlink::MissionItemInt>(*this, waypoint, seq);
    // Throws for a position that does not fit, so the item is not sent and the caller sees the
    // error.
    m.x = toDegE7(waypoint.position.latitude());
    m.y = toDegE7(waypoint.position.longitude());
    const QByteArray frame = createMavlinkFrame(m);
    sendFrame(frame);
    LogUtil::d(QStringLiteral("发送 MISSION_ITEM_INT 消息: %1 字节").arg(frame.size()));
}

// ---- Calibration

CalibrationParams calibrationParams(CalibrationType type) {
    // The choice sits in param5 (index 4) of the preflight calibration command: 1 starts the
    // accelerometer calibration, 2 the board level one.
    switch (type) {
        case CalibrationType::accelerometer: return {{0, 0, 0, 0, 1, 0, 0}};
        case CalibrationType::boardLevel: return {{0, 0, 0, 0, 2, 0, 0}};
    }
    return {};
}

void MavlinkCommandSender::sendCalibrationCommand(int command, double param1, double param2, double param3,
                                                  double param5, int confirmation) const {
    runLogged("发送校准命令失败: ", true, [&] {
        // The argument list skips param4, so param5 lands at index 4 and the unused slots stay 0.
        send(commandLong(command, {param1, param2, param3, 0, param5, 0, 0}, confirmation));
    });
}

void MavlinkCommandSender::startCalibration(CalibrationType type) const {
    runLogged("发送校准命令错误: ", true,
              [&] { sendCalibrationCommand(kPreflightCalibration, 0, 0, 0, calibrationParams(type).params[4]); });
}

void MavlinkCommandSender::startMagCalibration() const {
    runLogged("发送磁罗盘校准命令错误: ", true, [this] {
        // all compasses, retry on failure, save automatically
        sendCalibrationCommand(kDoStartMagCal, 0, 1, 1, 0, 1);
        LogUtil::d(QStringLiteral("开始磁罗盘校准"));
    });
}

// Param1 is a compass bit mask in which 0 means all compasses; cancelling uses the same form.
void MavlinkCommandSender::acceptMagCalibration() const { sendCalibrationCommand(kDoAcceptMagCal, 0, 0, 0, 0, 1); }

void MavlinkCommandSender::cancelMagCalibration() const { sendCalibrationCommand(kDoCancelMagCal, 0, 0, 0, 0, 1); }

void MavlinkCommandSender::startAirspeedCalibration() const {
    runLogged("发送空速校准命令错误: ", true, [this] {
        // Param3 = 1 selects the ground pressure calibration, which in ArduPilot also covers the
        // airspeed sensor.
        sendCalibrationCommand(kPreflightCalibration, 0, 0, 1, 0, 1);
        LogUtil::d(QStringLiteral("开始空速校准"));
    });
}

void MavlinkCommandSender::sendAccelCalPosition(int position) const {
    runLogged("发送加速度计校准姿态位置命令错误: ", true, [&] {
        LogUtil::d(QStringLiteral("position=") + QString::number(position));
        // The position goes out as param1 exactly as given, without a range check.
        sendCalibrationCommand(kAccelcalVehiclePos, position);
        LogUtil::d(QStringLiteral("发送加速度计校准姿态位置: ") + QString::number(position));
    });
}
