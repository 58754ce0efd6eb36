/*
 * Builds MAVLink commands, parameter requests and mission messages for one target system and
 * passes the finished frames to an installed sink. The sink, its owner and the target system id
 * are shared by the whole process, so a sink must be set before anything can leave. Most senders
 * run inside runLogged with their own failure text, while several mission senders call send or
 * sendFrame directly. Replies are not awaited here: each call only emits its message.
 */
#include "mavlink_command_util.h"

#include "models/waypoint/waypoint.h"
#include "utils/log_util.h"

#include "mavlink/enums.h"
#include "mavlink/messages.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

MavlinkCommandUtil::FrameSink &frameSink() {
    // Built on first use, so it exists even if a sink is set during static initialisation
    // elsewhere. The reference lets setFrameSink replace it in place.
    static MavlinkCommandUtil::FrameSink sink;
    return sink;
}

int g_targetSystemId = 1;

using namespace mavlink::cmd;
using mavlink::kFrameGlobalRelativeAlt;
using mavlink::kMissionTypeMission;

// Degrees to degrees times 10^7, rounded to the nearest (cutting would move 149.164 to
// 1491639999: degrees * 1e7 is rarely an exact integer in binary); refuses what an int32 cannot hold.
int32_t toDegE7(double degrees) {
    const double scaled = std::round(degrees * 1e7);
    // NaN fails both comparisons, so it needs its own test before the cast. The limit is the
    // integer range, not the valid range of a coordinate: 200 degrees passes as 2000000000, while
    // 215 degrees exceeds 2147483647 and throws.
    if (!std::isfinite(scaled) || scaled < double(std::numeric_limits<int32_t>::min()) ||
        scaled > double(std::numeric_limits<int32_t>::max()))
        throw std::out_of_range("coordinate out of range: " + std::to_string(degrees));
    return static_cast<int32_t>(scaled);
}

// A parameter name as the 16-byte param_id: NUL padded, the low 8 bits of each character.
// Longer names are refused rather than cut to some other parameter's name.
std::array<char, 16> toParamId(const QString &name) {
    // A name of exactly 16 characters fills the array and has no closing NUL, which MAVLink
    // permits. Shorter names keep the zeros set here.
    std::array<char, 16> id{};
    if (name.size() > qsizetype(id.size()))
        throw std::invalid_argument("parameter name longer than 16 characters: " + name.toStdString());
    for (qsizetype i = 0; i < name.size(); ++i)
        id[size_t(i)] = static_cast<char>(name.at(i).unicode() & 0xFF);
    return id;
}

// Read anew for each message, so a changed target id applies from the next message built.
uint8_t target() { return static_cast<uint8_t>(g_targetSystemId); }

} // namespace

namespace {
const void *g_frameSinkOwner = nullptr;
} // namespace

void MavlinkCommandUtil::setFrameSink(FrameSink sink, const void *owner) {
    frameSink() = std::move(sink);
    g_frameSinkOwner = owner;
}

void MavlinkCommandUtil::clearFrameSink(const void *owner) {
    // Only the current owner can clear. If A installs a sink and B then replaces it, a late clear
    // from A leaves B's sink in place. A null owner clears nothing.
    if (owner && g_frameSinkOwner == owner)
        setFrameSink({});
}

bool MavlinkCommandUtil::hasFrameSink() { return bool(frameSink()); }

int MavlinkCommandUtil::targetSystemId() { return g_targetSystemId; }

void MavlinkCommandUtil::setTargetSystemId(int systemId) { g_targetSystemId = systemId; }

void MavlinkCommandUtil::logFailure(const char *prefix, const std::exception &e) {
    LogUtil::d(QString::fromUtf8(prefix) + QString::fromUtf8(e.what()));
}

// The array counts from 0 and the message fields from 1. Parameters travel as floats, which hold
// whole numbers exactly up to 16777216, enough for the message ids and the interval used below.
mavlink::CommandLong MavlinkCommandUtil::commandLong(int command, const std::array<double, 7> &params,
                                                     int confirmation) {
    mavlink::CommandLong m;
    m.target_system = target();
    m.target_component = kTargetComponent;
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

void MavlinkCommandUtil::sendFrame(const QByteArray &frame) {
    // Without a sink the frame is dropped silently; hasFrameSink tells a caller beforehand.
    if (const FrameSink &sink = frameSink())
        sink(frame);
}

void MavlinkCommandUtil::sendCommand(int command, double param1, double param2, double param3, double param4) {
    runLogged("发送 MAVLink 命令失败: ", false, [&] {
        send(commandLong(command, {param1, param2, param3, param4, 0, 0, 0}));
    });
}

void MavlinkCommandUtil::setMode(int modeNumber) {
    // A negative number is no mode, so it is logged and never reaches the vehicle.
    if (modeNumber < 0) {
        LogUtil::d(QStringLiteral("无效的飞行模式编号，未发送: ") + QString::number(modeNumber));
        return;
    }
    // The flag in param1 tells the autopilot to read param2 as its own custom mode number.
    sendCommand(kDoSetMode, mavlink::kModeFlagCustomModeEnabled, modeNumber);
}

// The zero in param2 asks for the normal arming checks rather than a forced change.
void MavlinkCommandUtil::setArmed(bool armed) { sendCommand(kComponentArmDisarm, armed ? 1 : 0, 0); }

void MavlinkCommandUtil::sendSetMessageInvertCommand() {
    // The interval is in microseconds, so 100000 asks for ATTITUDE ten times a second.
    sendCommand(kSetMessageInterval, mavlink::Attitude::kId, 100000);
}

void MavlinkCommandUtil::requestAutopilotVersion() {
    runLogged("请求飞控版本信息失败: ", false, [] {
        // param1 names the wanted message, which arrives separately from the acknowledgement of
        // the command.
        send(commandLong(kRequestMessage, {mavlink::AutopilotVersion::kId, 0, 0, 0, 0, 0, 0}));
    });
}

void MavlinkCommandUtil::requestHomePosition() {
    runLogged("请求家位置失败: ", false, [] {
        send(commandLong(kRequestMessage, {mavlink::HomePosition::kId, 0, 0, 0, 0, 0, 0}));
    });
}

void MavlinkCommandUtil::rebootAutopilot() {
    runLogged("发送飞控重启命令失败: ", true, [] {
        send(commandLong(kPreflightRebootShutdown, {1, 0, 0, 0, 0, 0, 0}));
        // Logged after send, so an exception there skips this success line.
        LogUtil::d(QStringLiteral("已发送飞控重启命令: autopilot=1, companion=0"));
    });
}

void MavlinkCommandUtil::goLocation(const QGeoCoordinate &coordinate, double altitude) {
    // A speed of -1 keeps the vehicle's default, and the 1 in param2 lets it change to guided mode
    // for the move. With this frame the altitude counts from home, not from sea level.
    sendCommandInt(kDoReposition, kFrameGlobalRelativeAlt, -1, 1, 0, 0, coordinate, altitude);
}

void MavlinkCommandUtil::sendCommandInt(int command, int frame, double param1, double param2, double param3,
                                        double param4, const QGeoCoordinate &coordinate, double z) {
    runLogged("发送COMMAND_INT命令失败: ", false, [&] {
        mavlink::CommandInt m;
        m.target_system = target();
        m.target_component = kTargetComponent;
        m.frame = static_cast<uint8_t>(frame);
        m.command = static_cast<uint16_t>(command);
        m.param1 = float(param1);
        m.param2 = float(param2);
        m.param3 = float(param3);
        m.param4 = float(param4);
        // Both conversions come before send, so a coordinate that does not fit throws and no frame
        // goes out.
        m.x = toDegE7(coordinate.latitude());
        m.y = toDegE7(coordinate.longitude());
        m.z = float(z);
        send(m);
        LogUtil::d(
            QStringLiteral("已发送COMMAND_INT: command=%1, x=%2, y=%3, z=%4").arg(command).arg(m.x).arg(m.y).arg(z));
    });
}

void MavlinkCommandUtil::requestParameterList() {
    runLogged("发送参数列表请求失败: ", false, [] {
        mavlink::ParamRequestList m;
        m.target_system = target();
        m.target_component = kTargetComponent;
        send(m);
    });
}

void MavlinkCommandUtil::requestParameter(const QString &name) {
    runLogged("发送参数请求失败: ", false, [&] {
        mavlink::ParamRequestRead m;
        m.param_index = -1; // look up by name
        m.target_system = target();
        m.target_component = kTargetComponent;
        m.param_id = toParamId(name);
        send(m);
    });
}

void MavlinkCommandUtil::setParameter(const QString &name, int type, double value) {
    runLogged("发送参数设置失败: ", false, [&] {
        mavlink::ParamSet m;
        // The field is a float whatever the type, so an integer parameter is sent as its numeric
        // value, not as raw integer bits; param_type carries the declared type separately.
        m.param_value = float(value);
        m.target_system = target();
        m.target_component = kTargetComponent;
        m.param_id = toParamId(name);
        m.param_type = static_cast<uint8_t>(type);
        send(m);
    });
}

// Starts a mission download: the vehicle answers with a count, each item is then fetched with
// requestMissionItem, and sendMissionAck closes the exchange. There is no runLogged here, so
// anything send throws reaches the caller.
void MavlinkCommandUtil::requestMissionList() {
    mavlink::MissionRequestList m;
    m.target_system = target();
    m.target_component = kTargetComponent;
    m.mission_type = kMissionTypeMission;
    send(m);
}

void MavlinkCommandUtil::requestMissionItem(int seq, int missionType) {
    mavlink::MissionRequestInt m;
    m.seq = static_cast<uint16_t>(seq);
    m.target_system = target();
    m.target_component = kTargetComponent;
    m.mission_type = static_cast<uint8_t>(missionType);
    send(m);
}

void MavlinkCommandUtil::sendMissionAck() {
    runLogged("发送任务确认失败: ", false, [] {
        mavlink::MissionAck m;
        m.target_system = target();
        m.target_component = kTargetComponent;
        m.type = mavlink::kMissionAccepted;
        m.mission_type = kMissionTypeMission;
        send(m);
    });
}

// Starts a mission upload: the vehicle answers by requesting items by sequence number, from 0 to
// count - 1, and acknowledges at the end.
void MavlinkCommandUtil::sendMissionCount(int count) {
    mavlink::MissionCount m;
    m.count = static_cast<uint16_t>(count);
    m.target_system = target();
    m.target_component = kTargetComponent;
    m.mission_type = kMissionTypeMission;
    send(m);
}

namespace {
// The fields both mission item messages take from a waypoint.
template <typename M>
M missionItemFrom(const Waypoint &w, int seq) {
    // x and y are left to the callers because the two messages store them differently, as float
    // degrees or as scaled integers.
    M m;
    m.param1 = float(w.param1);
    m.param2 = float(w.param2);
    m.param3 = float(w.param3);
    m.param4 = float(w.param4);
    m.z = float(w.altitude);
    m.seq = static_cast<uint16_t>(seq);
    m.command = static_cast<uint16_t>(w.command);
    m.target_system = target();
    m.target_component = MavlinkCommandUtil::kTargetComponent;
    m.frame = static_cast<uint8_t>(w.frame); // the altitude goes back under its own reference
    m.current = w.current ? 1 : 0;
    m.autocontinue = 1;
    m.mission_type = kMissionTypeMission;
    return m;
}
} // namespace

void MavlinkCommandUtil::sendMissionItem(const Waypoint &waypoint, int seq) {
    LogUtil::d(QStringLiteral("发送航点(非INT): seq=%1, command=%2").arg(seq).arg(waypoint.toString()));
    auto m = missionItemFrom<mavlink::MissionItem>(waypoint, seq);
    // A float near 149 degrees has steps of about 0.000015 degrees, up to 1.7 m on the ground; the
    // INT form resolves about 1 cm.
    m.x = float(waypoint.position.latitude());
    m.y = float(waypoint.position.longitude());
    // The frame is built here instead of through send so that its size can be logged.
    const QByteArray frame = createMavlinkFrame(m);
    sendFrame(frame);
    LogUtil::d(QStringLiteral("发送 MISSION_ITEM 消息: %1 字节").arg(frame.size()));
}

void MavlinkCommandUtil::sendMissionItemInt(const Waypoint &waypoint, int seq) {
    LogUtil::d(QStringLiteral("发送航点(INT): seq=%1, command=%2").arg(seq).arg(waypoint.command));
    auto m = missionItemFrom<mavlink::MissionItemInt>(waypoint, seq);
    // toDegE7 may throw, and without runLogged the exception goes to the caller. By then only the
    // first log line has been written and nothing sent.
    m.x = toDegE7(waypoint.position.latitude());
    m.y = toDegE7(waypoint.position.longitude());
    const QByteArray frame = createMavlinkFrame(m);
    sendFrame(frame);
    LogUtil::d(QStringLiteral("发送 MISSION_ITEM_INT 消息: %1 字节").arg(frame.size()));
}
