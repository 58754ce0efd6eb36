/*
 * Turns the bytes of one MAVLink link into updates of a telemetry record, and turns the adapter's
 * operations into MAVLink traffic. init() has to run first, because received bytes are dropped
 * until it has built the parser and the handler table. Each parsed frame then passes through
 * handleMavlinkMessage(), whose table leads to a typed handler that writes the record or hands the
 * message to the parameter or mission protocol. Handlers share remembered values, such as home,
 * landed state and battery current, where one message completes another. Operations go out through
 * the command sender or the two protocols and report by future.
 */
#include "mavlink_adapter.h"

#include "models/flight_mode.h"
#include "models/telemetry_writer.h"
#include "services/telemetry/protocol/mavlink_mission_protocol.h"
#include "services/telemetry/protocol/mavlink_parameter_protocol.h"
#include "utils/battery_util.h"
#include "utils/format_util.h"
#include "utils/future_util.h"
#include "utils/log_util.h"
#include "utils/map_util.h"

#include "mavlink/dialect.h"
#include "mavlink/enums.h"
#include "mavlink/messages.h"
#include "mavlink/parser.h"
#include "reactive/scheduler.h"

#include <QGeoCoordinate>
#include <QVariantList>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kRcChannelCount = 16;

// Serves both as a fallback name and as the sign of an unrecognised mode: handleHeartbeat()
// compares the mode table's answer with it.
const QString kUnknown = QStringLiteral("UNKNOWN");

// For log text only, where a mode not seen yet appears as the word null.
QString nameOr(const std::optional<QString> &s) { return s ? *s : QStringLiteral("null"); }

// double to int the way a checked conversion does it: a value an int cannot hold is an error.
int toIntChecked(double v) {
    // NaN and the infinities fail the first test. The range has to be tested before the cast,
    // because converting a double that an int cannot hold is undefined behaviour. In a message
    // handler the exception ends in handleMavlinkMessage(), so it costs the rest of that frame and
    // not the link.
    if (!std::isfinite(v) || v < double(std::numeric_limits<int>::min()) || v > double(std::numeric_limits<int>::max()))
        throw std::out_of_range("value out of int range");
    return static_cast<int>(v);
}

// std::round takes halves away from zero: 12.5 gives 13 and -12.5 gives -13.
int roundToInt(double v) { return toIntChecked(std::round(v)); }

// The fix type is the index into the table, so the names must stay in the protocol's order: 3
// gives 3D_FIX, 6 gives RTK_FIXED, and 7 or more falls back to UNKNOWN.
QString gpsFixName(uint8_t fixType) {
    static const char *const kNames[] = {"NO_GPS", "NO_FIX", "2D_FIX", "3D_FIX", "DGPS", "RTK_FLOAT", "RTK_FIXED"};
    return fixType < std::size(kNames) ? QString::fromLatin1(kNames[fixType]) : kUnknown;
}

// Indexed by the protocol's number in the same way: 2 gives IN_AIR, 5 or more gives UNKNOWN.
// UNDEFINED is a state the vehicle itself reports, with value 0.
QString landedStateFor(uint8_t state) {
    static const char *const kNames[] = {"UNDEFINED", "ON_GROUND", "IN_AIR", "TAKING_OFF", "LANDING"};
    return state < std::size(kNames) ? QString::fromLatin1(kNames[state]) : kUnknown;
}

// RC signal strength 1..254 as percent; 0 and 255 mean "unknown".
std::optional<int> rssiPercent(uint8_t rssi) {
    // The integer division rounds down, so 127 gives 50, 254 gives 100, and 1 and 2 give 0.
    // Callers write nothing for an empty result, which leaves the last known strength in the
    // record.
    if (rssi >= 1 && rssi <= 254)
        return rssi * 100 / 254;
    return std::nullopt;
}

// Each of the three high bytes is one number, so 0x040503FF gives 4.5.3. The low byte is left out
// here; handleAutopilotVersion() logs it separately.
QString packedVersionText(uint32_t v) {
    return QStringLiteral("%1.%2.%3").arg((v >> 24) & 0xFF).arg((v >> 16) & 0xFF).arg((v >> 8) & 0xFF);
}

// Runs a command step for an adapter operation: a failure becomes the future's exception.
template <typename F>
QFuture<void> asFuture(F &&step) {
    // The step runs at once in the caller's context, so the future is already finished when it is
    // returned. Success means only that the step did not throw; the vehicle's answer, if there is
    // one, comes later through the message handlers.
    try {
        step();
        return QtFuture::makeReadyFuture();
    } catch (const std::exception &e) {
        return QtFuture::makeExceptionalFuture(AdapterError(QString::fromUtf8(e.what())));
    }
}

} // namespace

// The base class gets a copy of the link before the original is moved into the command sender.
// Both protocols are built on m_commands, which must therefore be constructed before them; members
// are constructed in the order of their declaration, whatever the order of this list.
MavlinkAdapter::MavlinkAdapter(TelemetryWriter &writer, LinkSender link)
    : ProtocolAdapter(writer, link), m_commands(std::move(link)),
      m_parameters(std::make_unique<MavlinkParameterProtocol>(writer, m_commands)),
      m_missions(std::make_unique<MavlinkMissionProtocol>(writer, m_commands)) {}

// A unique_ptr can delete its object only where the type is complete, which the protocol headers
// included above ensure at this point.
MavlinkAdapter::~MavlinkAdapter() = default;

QFuture<void> MavlinkAdapter::init() {
    // The parser doubles as the mark that init() has run. A second call returns a failed future
    // and leaves the existing parser and table untouched.
    if (m_parser) {
        return QtFuture::makeExceptionalFuture(
            AdapterError(QStringLiteral("LateInitializationError: Field '_dialect' has already been initialized.")));
    }
    m_dialect = &mavlink::Dialect::ardupilot();
    m_parser = std::make_unique<mavlink::Parser>(*m_dialect);
    buildHandlerTable();
    return done();
}

void MavlinkAdapter::handleRawData(const QByteArray &bytes) {
    handleRawData(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
}

void MavlinkAdapter::handleRawData(const uint8_t *data, size_t size) {
    if (!m_parser)
        return;
    m_parser->parse(std::span<const uint8_t>(data, size),
                    [this](const mavlink::Frame &frame) { handleMavlinkMessage(frame); });
}

void MavlinkAdapter::dispose() {
    m_parameters->dispose();
    m_missions->dispose();
}

// Sums four counters of the parser and gives 0 before init(). Frames that parsed well but that
// handleMavlinkMessage() then passes over are not part of the sum.
uint64_t MavlinkAdapter::droppedFrames() const {
    if (!m_parser)
        return 0;
    const auto &s = m_parser->stats();
    return s.badChecksum + s.unknownMessage + s.badLength + s.unsupportedFlags;
}

// ---- Frame intake and handler table

template <typename M, void (MavlinkAdapter::*H)(const M &)>
void MavlinkAdapter::dispatch(const mavlink::Frame &frame) {
    (this->*H)(mavlink::decode<M>(frame));
}

// Binds the message id to dispatch<M, H>, which decodes the frame as M and calls H. Because
// message type and handler are template arguments, every table entry has the same signature, and a
// handler that does not take M fails to compile.
template <typename M, void (MavlinkAdapter::*H)(const M &)>
void MavlinkAdapter::addHandler() {
    m_messageHandlers.emplace(M::kId, &MavlinkAdapter::dispatch<M, H>);
}

// A message without a row here is passed over silently by handleMavlinkMessage(), so a new handler
// has no effect until it is added to this list.
void MavlinkAdapter::buildHandlerTable() {
    using namespace mavlink;
    // Only a size hint that spares rehashing while the table fills; it sets no limit on the number
    // of handlers.
    m_messageHandlers.reserve(32);
    addHandler<Heartbeat, &MavlinkAdapter::handleHeartbeat>();
    addHandler<SysStatus, &MavlinkAdapter::handleSysStatus>();
    addHandler<ParamRequestRead, &MavlinkAdapter::handleParamRequestRead>();
    addHandler<ParamValue, &MavlinkAdapter::handleParamValue>();
    addHandler<GpsRawInt, &MavlinkAdapter::handleGpsRawInt>();
    addHandler<GpsStatus, &MavlinkAdapter::ignore<GpsStatus>>();
    addHandler<ScaledPressure, &MavlinkAdapter::ignore<ScaledPressure>>();
    addHandler<Attitude, &MavlinkAdapter::handleAttitude>();
    addHandler<GlobalPositionInt, &MavlinkAdapter::handleGlobalPositionInt>();
    addHandler<RcChannelsRaw, &MavlinkAdapter::handleRcChannelsRaw>();
    addHandler<MissionItem, &MavlinkAdapter::handleMissionItem>();
    addHandler<MissionRequest, &MavlinkAdapter::handleMissionRequest>();
    addHandler<MissionCurrent, &MavlinkAdapter::handleMissionCurrent>();
    addHandler<MissionCount, &MavlinkAdapter::handleMissionCount>();
    addHandler<MissionAck, &MavlinkAdapter::handleMissionAck>();
    addHandler<MissionRequestInt, &MavlinkAdapter::handleMissionRequestInt>();
    addHandler<RcChannels, &MavlinkAdapter::handleRcChannels>();
    addHandler<MissionItemInt, &MavlinkAdapter::handleMissionItemInt>();
    addHandler<VfrHud, &MavlinkAdapter::handleVfrHud>();
    addHandler<CommandLong, &MavlinkAdapter::handleCommandLong>();
    addHandler<CommandAck, &MavlinkAdapter::handleCommandAck>();
    addHandler<HighresImu, &MavlinkAdapter::ignore<HighresImu>>();
    addHandler<RadioStatus, &MavlinkAdapter::handleRadioStatus>();
    addHandler<BatteryStatus, &MavlinkAdapter::handleBatteryStatus>();
    addHandler<AutopilotVersion, &MavlinkAdapter::handleAutopilotVersion>();
    addHandler<MagCalProgress, &MavlinkAdapter::handleMagCalProgress>();
    addHandler<MagCalReport, &MavlinkAdapter::handleMagCalReport>();
    addHandler<WindCov, &MavlinkAdapter::handleWindCov>();
    addHandler<Vibration, &MavlinkAdapter::handleVibration>();
    addHandler<HomePosition, &MavlinkAdapter::handleHomePosition>();
    addHandler<ExtendedSysState, &MavlinkAdapter::handleExtendedSysState>();
    addHandler<Statustext, &MavlinkAdapter::handleStatustext>();
    addHandler<DeviceOpRead, &MavlinkAdapter::ignore<DeviceOpRead>>();
}

void MavlinkAdapter::handleMavlinkMessage(const mavlink::Frame &frame) {
    // Only the autopilot component is listened to. A gimbal, camera or companion computer may send
    // under the same system id, and its heartbeat would otherwise overwrite the vehicle's type,
    // mode and arming state.
    if (frame.componentId != mavlink::kComponentAutopilot1)
        return;
    // Commands are aimed at the sender of the latest autopilot frame, so no vehicle id has to be
    // configured. This comes before the handler runs, because a handler may send something itself,
    // as handleGpsRawInt() does when it asks for home.
    m_commands.setTargetSystemId(frame.systemId);
    const auto it = m_messageHandlers.find(frame.messageId);
    if (it == m_messageHandlers.end())
        return;
    try {
        (this->*(it->second))(frame);
    } catch (const std::exception &e) {
        // A handler's failure ends with its frame, never silently.
        LogUtil::w(QStringLiteral("处理 MAVLink 消息 %1 失败: ").arg(frame.messageId) + QString::fromUtf8(e.what()));
    } catch (...) {
        LogUtil::w(QStringLiteral("处理 MAVLink 消息 %1 失败").arg(frame.messageId));
    }
}

// ---- Telemetry handlers

void MavlinkAdapter::handleHeartbeat(const mavlink::Heartbeat &m) {
    // A system status of 0 is MAVLink's uninitialised state; nothing from such a heartbeat reaches
    // the record.
    if (m.system_status == 0)
        return;
    try {
        const QString vehicle = FormatUtil::formatVehicleType(m.type);
        // Heartbeats repeat all the time, so the names are written and logged only when the
        // vehicle type differs from the record. As long as the type itself formats to Unknown, the
        // first test lets them through on every heartbeat.
        if (m_writer.data().vehicleType() == QLatin1String("Unknown") || m_writer.data().vehicleType() != vehicle) {
            const QString autopilot = FormatUtil::formatAutopilotType(m.autopilot);
            const QString software = FormatUtil::getSimpleSoftwareName(m.type, m.autopilot);
            m_writer.setVehicleType(vehicle);
            m_writer.setAutopilotType(autopilot);
            m_writer.setSoftwareName(software);
            LogUtil::d(QStringLiteral("=== 飞控软件信息 ==="));
            LogUtil::d(QStringLiteral("载具类型: %1 (类型码: %2)").arg(vehicle).arg(int(m.type)));
            LogUtil::d(QStringLiteral("飞控类型: %1 (类型码: %2)").arg(autopilot).arg(int(m.autopilot)));
            LogUtil::d(QStringLiteral("软件名称: ") + software);
            LogUtil::d(QStringLiteral("================="));
        }

        // custom_mode beyond the int range counts as negative, which the mode table does not know.
        const QString mode = FlightMode::getMavlinkModeName(static_cast<int>(m.custom_mode));
        // An unrecognised mode ends the handler here, so the flight mode, arming state and landed
        // state in the record keep their previous values. The vehicle type above has already been
        // updated.
        if (mode == kUnknown) {
            LogUtil::d(QStringLiteral("Unknown custom mode: ") + QString::number(m.custom_mode));
            return;
        }
        // Only the log entry depends on a change; the record is written on every recognised
        // heartbeat.
        if (!m_lastFlightMode || mode != *m_lastFlightMode) {
            LogUtil::d(QStringLiteral("Flight mode changed from %1 to %2 (customMode: %3)")
                           .arg(nameOr(m_lastFlightMode), mode)
                           .arg(m.custom_mode));
        }
        m_lastFlightMode = mode;
        m_writer.setFlightMode(mode);
        m_writer.setArmed((m.base_mode & mavlink::kModeFlagSafetyArmed) != 0);
        // The landed state comes from EXTENDED_SYS_STATE, not from the heartbeat. Until the first
        // such message each heartbeat writes UNKNOWN; afterwards it repeats the last name
        // received.
        m_writer.setLandedState(m_landedStateName.value_or(kUnknown));
    } catch (const std::exception &e) {
        LogUtil::d(QStringLiteral("Error handling heartbeat: ") + QString::fromUtf8(e.what()));
    }
}

void MavlinkAdapter::handleSysStatus(const mavlink::SysStatus &m) {
    // Millivolts become volts and hundredths of an ampere become amperes: 12600 gives 12.6 V and
    // 1550 gives 15.5 A. The current is remembered because handleBatteryStatus() falls back on it.
    m_batteryVoltage = m.voltage_battery / 1000.0;
    m_batteryCurrent = m.current_battery / 100.0;
    m_batteryRemaining = m.battery_remaining;
    // The load comes in tenths of a percent: 455 is 45.5 and is rounded to 46.
    const int load = roundToInt(m.load / 10.0);

    // Each flag is one bit of the mask. With 0x23, for example, gyro, accelerometer and GPS are
    // healthy, while magnetometer and absolute pressure are not.
    const uint32_t health = m.onboard_control_sensors_health;
    m_healthFlags.clear();
    m_healthFlags.insert(QStringLiteral("3D_GYRO"), (health & 0x01) != 0);
    m_healthFlags.insert(QStringLiteral("3D_ACCEL"), (health & 0x02) != 0);
    m_healthFlags.insert(QStringLiteral("3D_MAG"), (health & 0x04) != 0);
    m_healthFlags.insert(QStringLiteral("ABSOLUTE_PRESSURE"), (health & 0x08) != 0);
    // The GPS receiver's own health bit (MAV_SYS_STATUS_SENSOR_GPS) of the same field.
    m_healthFlags.insert(QStringLiteral("GPS"), (health & 0x20) != 0);

    m_writer.updateBattery(m.battery_remaining, *m_batteryVoltage, *m_batteryCurrent);
    m_writer.updateSystemStatus(load, *m_batteryVoltage, 0);
    m_writer.setSensorHealth(m_healthFlags);
}

void MavlinkAdapter::handleGpsRawInt(const mavlink::GpsRawInt &m) {
    // The course comes in hundredths of a degree, so 9050 gives 90.5. A value of 0 is treated as
    // no new course: the last nonzero one is written again below, and before the first one nothing
    // is written.
    if (m.cog != 0)
        m_lastCourseOverGround = m.cog / 100.0;
    // Altitude comes in millimetres. The two accuracy fields further down are dilutions of
    // precision times 100, so 120 gives 1.2.
    m_writer.setAbsoluteAltitude(m.alt / 1000.0);
    m_writer.setSatelliteCount(m.satellites_visible);
    m_writer.setGpsFixType(gpsFixName(m.fix_type));
    m_writer.updateGpsAccuracy(m.eph / 100.0, m.epv / 100.0);
    if (m_lastCourseOverGround)
        m_writer.setCourseOverGround(*m_lastCourseOverGround);
    // Fix type 3 is the first with a three-dimensional position; a vehicle without one is not
    // asked for its home.
    if (m.fix_type >= 3)
        askForHomeIfUnknown();
}

void MavlinkAdapter::askForHomeIfUnknown() {
    // ArduPilot sends HOME_POSITION when home is set or moved, so a link opened later asks for it;
    // again after a while as long as none came (home also waits for the vehicle's own checks).
    if (m_home)
        return;
    const int64_t now = sv::Scheduler::current().nowMs();
    // The first call finds no earlier request and asks at once; later ones wait out the interval.
    // Incoming GPS messages drive the repetition, so no timer is needed, and a stored home ends it
    // through the test above.
    if (m_lastHomeRequestMs && now - *m_lastHomeRequestMs < kHomeRequestIntervalMs)
        return;
    // Noted before sending, so a request that throws also waits out the interval instead of being
    // repeated on every GPS message.
    m_lastHomeRequestMs = now;
    m_commands.requestHomePosition();
}

void MavlinkAdapter::handleAttitude(const mavlink::Attitude &m) {
    const double pitch = double(m.pitch) * 180 / kPi;
    const double roll = double(m.roll) * 180 / kPi;
    // Yaw is not taken from this message. The heading already in the record is passed back in its
    // place, so that the value handleVfrHud() wrote is kept.
    m_writer.updateAttitude(pitch, roll, m_writer.data().heading());
}

void MavlinkAdapter::handleGlobalPositionInt(const mavlink::GlobalPositionInt &m) {
    const double latitude = m.lat / 1e7;
    const double longitude = m.lon / 1e7;
    // Coordinates come in degrees times 1e7: 473977420 gives 47.397742. A coordinate of exactly
    // zero counts as no position, and the record then keeps its previous one, while the relative
    // altitude below is written in either case.
    if (latitude != 0 && longitude != 0) {
        m_writer.updatePosition(QGeoCoordinate(latitude, longitude));
        // The distance is computed from the position read back out of the record, so this has to
        // follow updatePosition().
        updateDistanceToHome();
    }
    m_writer.setRelativeAltitude(m.relative_alt / 1000.0);
}

void MavlinkAdapter::handleHomePosition(const mavlink::HomePosition &m) {
    // Only the position is read: ArduPilot leaves the quaternion and the approach vector NaN.
    const double latitude = m.latitude / 1e7;
    const double longitude = m.longitude / 1e7;
    // Both coordinates zero, or one beyond its range, changes nothing: a home known from earlier
    // stays, and without one askForHomeIfUnknown() goes on asking.
    if ((latitude == 0 && longitude == 0) || std::abs(latitude) > 90 || std::abs(longitude) > 180)
        return; // no home yet
    m_home = QGeoCoordinate(latitude, longitude);
    m_writer.setHomePosition(*m_home);
    m_writer.setHomeAltitude(m.altitude / 1000.0);
    updateDistanceToHome();
}

// Home and position can arrive in either order, so both handlers call this. It writes nothing
// until both are known, which leaves the record's distance as it was.
void MavlinkAdapter::updateDistanceToHome() {
    const QGeoCoordinate &position = m_writer.data().position();
    if (!m_home || (position.latitude() == 0 && position.longitude() == 0))
        return;
    m_writer.setDistance(MapUtil::distanceMetres({m_home->latitude(), m_home->longitude()},
                                                 {position.latitude(), position.longitude()}));
}

void MavlinkAdapter::handleRcChannelsRaw(const mavlink::RcChannelsRaw &m) {
    std::vector<int> channels = {m.chan1_raw, m.chan2_raw, m.chan3_raw, m.chan4_raw,
                                 m.chan5_raw, m.chan6_raw, m.chan7_raw, m.chan8_raw};
    // Values outside 800 to 2100 become 0, while the two limits themselves are kept. This also
    // catches 65535, with which MAVLink marks a channel that is not in use.
    for (int &c : channels)
        if (c > 2100 || c < 800)
            c = 0;
    // RC_CHANNELS_RAW carries eight channels; the rest are filled with zeros so that the record
    // has the same length as after handleRcChannels().
    channels.resize(kRcChannelCount, 0);
    m_writer.setRcChannels(std::move(channels));
    if (const auto rssi = rssiPercent(m.rssi))
        m_writer.updateRssi(*rssi);
}

void MavlinkAdapter::handleRcChannels(const mavlink::RcChannels &m) {
    m_writer.setRcChannels({m.chan1_raw, m.chan2_raw, m.chan3_raw, m.chan4_raw, m.chan5_raw, m.chan6_raw, m.chan7_raw,
                            m.chan8_raw, m.chan9_raw, m.chan10_raw, m.chan11_raw, m.chan12_raw, m.chan13_raw,
                            m.chan14_raw, m.chan15_raw, m.chan16_raw});
    if (const auto rssi = rssiPercent(m.rssi))
        m_writer.updateRssi(*rssi);
}

void MavlinkAdapter::handleVfrHud(const mavlink::VfrHud &m) {
    m_writer.setHeading(m.heading);
    // Metres per second become kilometres per hour: 10 gives 36. The climb rate below stays in
    // metres per second.
    m_writer.updateSpeed(double(m.groundspeed) * 3.6, double(m.airspeed) * 3.6);
    m_writer.setVerticalSpeed(m.climb);
    m_writer.setThrottle(m.throttle);
}

void MavlinkAdapter::handleRadioStatus(const mavlink::RadioStatus &m) {
    if (m.remrssi > 0)
        m_writer.updateRssi(m.rssi * 100 / 254);
    // The test on the sum guards the division: with both counters at 0 the quality written is 0.
    const int total = m.rxerrors + m.fixed;
    m_writer.updateLinkQuality(total < 1 ? 0 : m.fixed * 100 / total);
}

// If this message carries no current, the one from the last SYS_STATUS is used, and 0 before the
// first of those.
void MavlinkAdapter::handleBatteryStatus(const mavlink::BatteryStatus &m) {
    m_writer.setUsedMah(m.current_consumed);
    // Time left: what remains of the pack's capacity (the vehicle's BATT_CAPACITY, once the
    // parameter list brought it) at the present current; -1 marks what the vehicle does not measure.
    const double current = m.current_battery >= 0 ? m.current_battery / 100.0 : m_batteryCurrent.value_or(0);
    // Looked up again on every message, since the parameter list may arrive long after the first
    // battery report. Without a capacity, or with a negative consumption, there is no estimate and
    // the record receives kNoEstimate.
    const std::optional<Parameter> capacity = m_writer.data().parameter(QStringLiteral("BATT_CAPACITY"));
    m_lastRemainingTime = m.current_consumed < 0 || !capacity
                              ? std::nullopt
                              : BatteryUtil::remainingSeconds(capacity->value(), m.current_consumed, current);
    // A negative percentage means that the vehicle does not estimate it; the value remembered
    // earlier is then kept.
    if (m.battery_remaining >= 0)
        m_batteryRemaining = m.battery_remaining;
    // The temperature comes in hundredths of a degree Celsius: 2550 gives 25.5.
    m_writer.updateBatteryExtendedInfo(m.current_consumed, m_lastRemainingTime.value_or(TelemetryData::kNoEstimate),
                                       m.temperature / 100.0);
}

void MavlinkAdapter::handleExtendedSysState(const mavlink::ExtendedSysState &m) {
    const QString name = landedStateFor(m.landed_state);
    // Remembered as well as written, because every recognised heartbeat writes the landed state
    // again from this value.
    m_landedStateName = name;
    m_writer.setLandedState(name);
}

void MavlinkAdapter::handleWindCov(const mavlink::WindCov &m) {
    const double x = m.wind_x;
    const double y = m.wind_y;
    // The speed is the length of the horizontal vector and the angle is measured from the x axis
    // towards y, within -180 to 180 degrees. A wind of x = 3 and y = 4 gives speed 5 and about
    // 53.1 degrees.
    m_writer.updateWind(std::sqrt(x * x + y * y), std::atan2(y, x) * 180 / kPi);
}

void MavlinkAdapter::handleVibration(const mavlink::Vibration &m) {
    m_writer.updateVibration(m.vibration_x, m.vibration_y, m.vibration_z);
}

void MavlinkAdapter::handleStatustext(const mavlink::Statustext &m) {
    try {
        // One character per byte, all 50 of them, without NULs and without white space at either
        // end (NULs go first, so a text of spaces and NULs in any order is empty).
        QString text = QString::fromLatin1(m.text.data(), qsizetype(m.text.size()));
        text.remove(QChar(u'\0'));
        text = text.trimmed();
        if (text.isEmpty())
            return;
        m_writer.updateStatusText(text, m.severity);
        LogUtil::d(QStringLiteral("StatusText: severity=%1, text=%2").arg(int(m.severity)).arg(text));
    } catch (const std::exception &e) {
        LogUtil::d(QStringLiteral("Error handling status text: ") + QString::fromUtf8(e.what()));
    }
}

void MavlinkAdapter::handleCommandLong(const mavlink::CommandLong &m) {
    // During accelerometer calibration the vehicle uses this command to name the position it wants
    // to be placed in next. Other commands it sends are ignored.
    if (m.command != mavlink::cmd::kAccelcalVehiclePos)
        return;
    // The position travels as a float, so any fraction is cut off. NaN or a value beyond int
    // throws here, before the record is changed.
    const int position = toIntChecked(std::trunc(double(m.param1)));
    LogUtil::d(QStringLiteral("收到加速度计校准位置命令: position=") + QString::number(position));
    m_writer.setAccelCalPosition(position);
    LogUtil::d(QStringLiteral("已更新加速度计校准位置: ") + QString::number(position));
}

void MavlinkAdapter::handleCommandAck(const mavlink::CommandAck &m) {
    // An acknowledgement meant for another ground station must not be emitted, or
    // doStoreParameters() could take it for the answer to its own command.
    if (!addressedToUs(m.target_system))
        return;
    LogUtil::d(QStringLiteral("command=") + QString::number(m.command));
    LogUtil::d(QStringLiteral("progress=") + QString::number(m.progress));
    LogUtil::d(QStringLiteral("targetComponent=") + QString::number(m.target_component));
    LogUtil::d(QStringLiteral("resultParam2=") + QString::number(m.result_param2));
    LogUtil::d(QStringLiteral("result=") + QString::number(m.result));
    LogUtil::d(QStringLiteral("targetSystem=") + QString::number(m.target_system));
    // Listeners receive every acknowledgement and have to pick out their own by the command
    // number, as doStoreParameters() does.
    emit commandAcknowledged(int(m.command), int(m.result));
}

void MavlinkAdapter::handleMagCalProgress(const mavlink::MagCalProgress &m) {
    QVariantList completionMask;
    for (uint8_t b : m.completion_mask)
        completionMask.append(int(b));
    QVariantMap progress;
    progress.insert(QStringLiteral("compass_id"), int(m.compass_id));
    progress.insert(QStringLiteral("cal_status"), int(m.cal_status));
    progress.insert(QStringLiteral("attempt"), int(m.attempt));
    progress.insert(QStringLiteral("completion_pct"), int(m.completion_pct));
    progress.insert(QStringLiteral("cal_mask"), int(m.cal_mask));
    progress.insert(QStringLiteral("completion_mask"), completionMask);
    progress.insert(QStringLiteral("direction_x"), double(m.direction_x));
    progress.insert(QStringLiteral("direction_y"), double(m.direction_y));
    progress.insert(QStringLiteral("direction_z"), double(m.direction_z));

    LogUtil::d(QStringLiteral("罗盘校准进度 - ID:%1 进度:%2% 状态:%3 尝试:%4")
                   .arg(int(m.compass_id))
                   .arg(int(m.completion_pct))
                   .arg(int(m.cal_status))
                   .arg(int(m.attempt)));
    // Only the log entry depends on this test: a direction whose components all lie within 0.1 of
    // zero is not worth a hint. The map handed to the record carries the three values in any case.
    if (std::abs(m.direction_x) > 0.1 || std::abs(m.direction_y) > 0.1 || std::abs(m.direction_z) > 0.1) {
        LogUtil::d(QStringLiteral("建议方向: (%1, %2, %3)")
                       .arg(double(m.direction_x), 0, 'f', 2)
                       .arg(double(m.direction_y), 0, 'f', 2)
                       .arg(double(m.direction_z), 0, 'f', 2));
    }
    m_writer.setMagCalProgress(progress);
}

void MavlinkAdapter::handleMagCalReport(const mavlink::MagCalReport &m) {
    // The keys repeat the MAVLink field names and are what a reader of the record has to look up,
    // so renaming one means changing its readers too.
    QVariantMap report;
    report.insert(QStringLiteral("fitness"), double(m.fitness));
    report.insert(QStringLiteral("ofs_x"), double(m.ofs_x));
    report.insert(QStringLiteral("ofs_y"), double(m.ofs_y));
    report.insert(QStringLiteral("ofs_z"), double(m.ofs_z));
    report.insert(QStringLiteral("compass_id"), int(m.compass_id));
    report.insert(QStringLiteral("cal_status"), int(m.cal_status));
    report.insert(QStringLiteral("autosaved"), int(m.autosaved));
    report.insert(QStringLiteral("orientation_confidence"), double(m.orientation_confidence));
    report.insert(QStringLiteral("new_orientation"), int(m.new_orientation));
    m_writer.setMagCalReport(report);
}

void MavlinkAdapter::handleAutopilotVersion(const mavlink::AutopilotVersion &m) {
    try {
        const QString firmware = packedVersionText(m.flight_sw_version);
        const QString hardware = QString::number(m.board_version);
        const QString git = FormatUtil::parseGitHash(m.flight_custom_version);
        LogUtil::d(QStringLiteral("=== 飞控详细版本信息 ==="));
        LogUtil::d(QStringLiteral("固件版本: %1 (原始值: %2)").arg(firmware).arg(m.flight_sw_version));
        LogUtil::d(QStringLiteral("版本类型: ") + QString::number(m.flight_sw_version & 0xFF));
        LogUtil::d(QStringLiteral("中间件版本: ") + FormatUtil::formatMavlinkVersion(m.middleware_sw_version));
        LogUtil::d(QStringLiteral("操作系统版本: ") + FormatUtil::formatMavlinkVersion(m.os_sw_version));
        LogUtil::d(QStringLiteral("硬件版本: ") + hardware);
        LogUtil::d(QStringLiteral("供应商ID: ") + QString::number(m.vendor_id));
        LogUtil::d(QStringLiteral("产品ID: ") + QString::number(m.product_id));
        LogUtil::d(QStringLiteral("UID: ") + QString::number(m.uid));
        LogUtil::d(QStringLiteral("扩展UID: ") + FormatUtil::uid2ToString(m.uid2));
        LogUtil::d(QStringLiteral("固件Git哈希: ") + git);
        LogUtil::d(QStringLiteral("中间件Git哈希: ") + FormatUtil::parseGitHash(m.middleware_custom_version));
        LogUtil::d(QStringLiteral("系统Git哈希: ") + FormatUtil::parseGitHash(m.os_custom_version));
        LogUtil::d(QStringLiteral("协议能力位图: ") + QString::number(m.capabilities));
        LogUtil::d(QStringLiteral("========================"));

        // doRequestAutopilotVersion() finishes without waiting for this message, so the status
        // text and the firmware version written here are where its result shows.
        m_writer.updateStatusText(QStringLiteral("飞控版本: 固件:%1 硬件:%2 Git:%3").arg(firmware, hardware, git),
                                  mavlink::kSeverityInfo);
        m_writer.setFirmwareVersion(firmware);
    } catch (const std::exception &e) {
        LogUtil::d(QStringLiteral("处理飞控版本信息时发生错误: ") + QString::fromUtf8(e.what()));
    }
}

// ---- Parameter protocol and mission transfer

void MavlinkAdapter::handleParamValue(const mavlink::ParamValue &m) { m_parameters->handleParamValue(m); }
void MavlinkAdapter::handleParamRequestRead(const mavlink::ParamRequestRead &m) {
    m_parameters->handleParamRequestRead(m);
}
// Transfer messages name the ground station they answer: another station's on a shared
// link (a second ground station on the same UDP port) are not ours to act on.
bool MavlinkAdapter::addressedToUs(uint8_t targetSystem) {
    // Target system 0 is MAVLink's broadcast address and counts as ours as well.
    return targetSystem == 0 || targetSystem == MavlinkCommandSender::kSystemId;
}

void MavlinkAdapter::handleMissionCount(const mavlink::MissionCount &m) {
    if (addressedToUs(m.target_system))
        m_missions->handleMissionCount(m);
}
void MavlinkAdapter::handleMissionItemInt(const mavlink::MissionItemInt &m) {
    if (addressedToUs(m.target_system))
        m_missions->handleMissionItemInt(m);
}
void MavlinkAdapter::handleMissionItem(const mavlink::MissionItem &m) {
    if (addressedToUs(m.target_system))
        m_missions->handleMissionItem(m);
}
void MavlinkAdapter::handleMissionRequestInt(const mavlink::MissionRequestInt &m) {
    if (addressedToUs(m.target_system))
        m_missions->handleMissionRequestInt(m);
}
void MavlinkAdapter::handleMissionRequest(const mavlink::MissionRequest &m) {
    if (addressedToUs(m.target_system))
        m_missions->handleMissionRequest(m);
}
void MavlinkAdapter::handleMissionAck(const mavlink::MissionAck &m) {
    if (addressedToUs(m.target_system))
        m_missions->handleMissionAck(m);
}
// MISSION_CURRENT names no target system, so there is no address to test; it is passed on
// whichever station is listening.
void MavlinkAdapter::handleMissionCurrent(const mavlink::MissionCurrent &m) { m_missions->handleMissionCurrent(m); }

QFuture<void> MavlinkAdapter::doRequestParameters(const ProgressCallback &) {
    return m_parameters->requestParameters();
}

QFuture<void> MavlinkAdapter::doRequestParameter(const QString &name) { return m_parameters->requestParameter(name); }

QFuture<void> MavlinkAdapter::doSetParameter(const QString &name, double value) {
    return m_parameters->setParameter(name, value);
}

QFuture<bool> MavlinkAdapter::doUploadMission() { return m_missions->uploadMission(); }

// Hands over the waypoints for the upload, so it has to be called before doUploadMission(), which
// takes no list of its own.
void MavlinkAdapter::prepareMissionUpload(const std::vector<Waypoint> &waypoints) {
    m_missions->setMissionItems(waypoints);
}

QFuture<void> MavlinkAdapter::doRequestMissionList() {
    // The future covers only making the request. The answers arrive later as a mission count and
    // mission items, through the handlers above.
    return asFuture([this] {
        MavlinkCommandSender::runLogged("请求航点列表失败: ", true, [this] { m_missions->requestMissionList(); });
    });
}

// ---- Commands

QFuture<void> MavlinkAdapter::doGoLocation(const QGeoCoordinate &coordinate) {
    // The height sent with the target is the relative altitude now in the record, as last written
    // by handleGlobalPositionInt().
    m_commands.goLocation(coordinate, m_writer.data().relativeAltitude());
    return done();
}

QFuture<void> MavlinkAdapter::doRebootAutopilot() {
    return asFuture([this] {
        MavlinkCommandSender::runLogged("重启飞控失败: ", true, [this] {
            LogUtil::d(QStringLiteral("正在发送飞控重启命令..."));
            m_commands.rebootAutopilot();
            LogUtil::d(QStringLiteral("飞控重启命令已发送"));
        });
    });
}

QFuture<void> MavlinkAdapter::doRequestAutopilotVersion() {
    // The builder logs its own failure ("请求飞控版本信息失败: ...") and never throws.
    m_commands.requestAutopilotVersion();
    return done();
}

QFuture<void> MavlinkAdapter::doSendSetMessageInvertCommand() {
    m_commands.sendSetMessageInvertCommand(); // logs its own failure
    return done();
}

QFuture<void> MavlinkAdapter::doStartMagCalibration() {
    // This future, like those for accepting and cancelling, ends once the command step has run.
    // The course of the calibration shows in the record through handleMagCalProgress() and
    // handleMagCalReport().
    return asFuture([this] { m_commands.startMagCalibration(); });
}

QFuture<void> MavlinkAdapter::doAcceptMagCalibration() {
    return asFuture([this] { m_commands.acceptMagCalibration(); });
}

QFuture<void> MavlinkAdapter::doCancelMagCalibration() {
    return asFuture([this] { m_commands.cancelMagCalibration(); });
}

QFuture<void> MavlinkAdapter::doStartAccelerometerCalibration() {
    // Accelerometer and level calibration share one sender call and differ only in the type
    // passed. In the accelerometer case the vehicle then asks for positions through
    // handleCommandLong().
    return asFuture([this] { m_commands.startCalibration(CalibrationType::accelerometer); });
}

QFuture<void> MavlinkAdapter::doStartBoardLevelCalibration() {
    return asFuture([this] { m_commands.startCalibration(CalibrationType::boardLevel); });
}

QFuture<void> MavlinkAdapter::doSetFlightMode(const QString &name) {
    const int number = FlightMode::getModeNumber(name);
    if (number < 0) {
        // A name without a mode number is never sent as mode -1.
        LogUtil::d(QStringLiteral("未知飞行模式，未发送: ") + name);
        // An unknown name still ends in a successful future; the log entry is the only sign that
        // nothing was sent.
        return done();
    }
    // Success here does not mean that the mode has changed. The record follows only when a
    // heartbeat reports the new mode.
    m_commands.setMode(number);
    return done();
}

QFuture<void> MavlinkAdapter::doSetArmed(bool armed) {
    // The armed state in the record is not touched here; handleHeartbeat() sets it from what the
    // vehicle reports.
    m_commands.setArmed(armed);
    return done();
}

QFuture<void> MavlinkAdapter::doStoreParameters() {
    try {
        // Sending comes first, so a failure returns before any listener or timer exists and there
        // is nothing to undo. Unlike the operations run through asFuture(), this one stays open
        // until the vehicle answers or the wait ends.
        m_commands.storeParameters();
    } catch (const std::exception &e) {
        return QtFuture::makeExceptionalFuture(AdapterError(QString::fromUtf8(e.what())));
    }
    // The answer, or the wait's end: whichever comes first finishes the store; the other finds
    // it finished. Both die with the adapter.
    Completer<void> done;
    // Each callback needs a handle that does not exist yet when its lambda is made. Both lambdas
    // therefore share pointers to empty handles, which are filled in by the two assignments below.
    auto ack = std::make_shared<QMetaObject::Connection>();
    auto timer = std::make_shared<sv::TimerHandle>();
    *ack =
        connect(this, &ProtocolAdapter::commandAcknowledged, this, [done, ack, timer](int command, int result) mutable {
            // Acknowledgements of other commands come through the same signal and must leave the
            // wait running.
            if (command != mavlink::cmd::kPreflightStorage)
                return;
            // The listener and the timer are removed before the future is finished, so neither a
            // repeated acknowledgement nor the time-out can try to finish it again.
            disconnect(*ack);
            timer->cancel();
            // Result 0 is MAVLink's accepted; any other result fails the store with its number in
            // the text, so a result of 4 ends in "MAV_RESULT 4".
            if (result == 0)
                done.complete();
            else
                done.fail(AdapterError(QStringLiteral("参数保存被拒绝: MAV_RESULT ") + QString::number(result)));
        });
    *timer = sv::Scheduler::current().singleShot(kStoreAckTimeoutMs, this, [done, ack]() mutable {
        // Once the wait is over, a late acknowledgement finds no listener and cannot touch the
        // future that has already failed.
        disconnect(*ack);
        done.fail(AdapterError(QStringLiteral("参数保存无应答")));
    });
    return done.future();
}

QFuture<void> MavlinkAdapter::doStartAirspeedCalibration() {
    return asFuture([this] { m_commands.startAirspeedCalibration(); });
}

QFuture<void> MavlinkAdapter::doSendAccelCalPosition(int position) {
    // The counterpart of handleCommandLong(): the vehicle asks for a position there, and this
    // sends one back to it.
    return asFuture([this, position] { m_commands.sendAccelCalPosition(position); });
}
