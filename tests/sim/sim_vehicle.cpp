/*
 * Plays a MAVLink autopilot: received bytes are parsed into frames, handleFrame answers them from
 * the parameter and mission stores, and timers stream telemetry, status texts and parameters.
 * Replies built here pass through emitFrame, where the fault plan can lose a frame or silence the
 * vehicle before the output callback sees it. Both directions draw from one seeded generator, so a
 * run with the same traffic and timing repeats its losses. Time comes from the scheduler, and
 * start must run before telemetry so that elapsed time has its origin.
 */
#include "sim_vehicle.h"

#include "mavlink/messages.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>

namespace sim {

namespace {

constexpr double kPi = 3.141592653589793;
// Metres, used to turn offsets into degrees: 250 m north is 250 / 6378137 * 180 / pi, about
// 0.00225 degrees.
constexpr double kEarthRadius = 6'378'137.0;
constexpr uint8_t kMavMissionAccepted = 0;
constexpr int kCmdDoSetMode = 176;
constexpr int kCmdArmDisarm = 400;
constexpr int kCmdPreflightStorage = 245;
constexpr int kCmdSetMessageInterval = 511;
constexpr int kCmdRequestMessage = 512;
constexpr int kMsgAutopilotVersion = 148;
// The parameter stream sends what its rate allows every this many ms.
constexpr int64_t kParamTickMs = 5;

std::array<char, 16> paramId(const QString &name) {
    std::array<char, 16> id{};
    const QByteArray latin = name.toLatin1();
    // A 16-character name fills the array with no terminator, and a longer one is cut. Shorter
    // names keep the zeros from the initialisation as padding.
    std::memcpy(id.data(), latin.constData(), std::min<size_t>(id.size(), size_t(latin.size())));
    return id;
}

QString paramName(const std::array<char, 16> &id) {
    // Stops at the first zero or at the end of the array, since a name of 16 characters has no
    // terminator.
    const auto end = std::find(id.begin(), id.end(), '\0');
    return QString::fromLatin1(id.data(), end - id.begin());
}

// A float as the parameter type stores it.
float storedAs(uint8_t type, float value) {
    // Types 1 to 4 are the 8 and 16 bit integers, unsigned then signed, and clamp after rounding:
    // type 2 turns 200.4 into 200 and then 127. Types 5 and 6 are rounded without a clamp, and
    // other types keep the value as it is.
    switch (type) {
        case 1: return float(std::clamp(std::round(value), 0.0f, 255.0f));
        case 2: return float(std::clamp(std::round(value), -128.0f, 127.0f));
        case 3: return float(std::clamp(std::round(value), 0.0f, 65535.0f));
        case 4: return float(std::clamp(std::round(value), -32768.0f, 32767.0f));
        case 5:
        case 6: return float(std::round(value));
        default: return value;
    }
}

template <typename M>
bool addressedTo(const M &m, uint8_t systemId) {
    // Target 0 is MAVLink's broadcast address, so it matches whatever id this vehicle has.
    return m.target_system == 0 || m.target_system == systemId;
}

} // namespace

// Columns are found by their header name, so their order is free and extra ones are ignored. A
// header that lacks name, value or type gives an empty list.
std::vector<Parameter> parseParameterCsv(const QByteArray &csv) {
    std::vector<Parameter> out;
    const QList<QByteArray> lines = csv.split('\n');
    if (lines.isEmpty())
        return out;
    // The header names the columns; "index" (the vehicle's order, which is the file's) is optional.
    const QList<QByteArray> header = lines[0].trimmed().split(',');
    const qsizetype nameAt = header.indexOf("name");
    const qsizetype valueAt = header.indexOf("value");
    const qsizetype typeAt = header.indexOf("type");
    if (nameAt < 0 || valueAt < 0 || typeAt < 0)
        return out;
    // The fewest cells a usable row has. With name, value and type at 1, 2 and 3 that is 4, so a
    // blank last line, which splits into one cell, is skipped.
    const qsizetype columns = std::max({nameAt, valueAt, typeAt}) + 1;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> cells = lines[i].trimmed().split(',');
        if (cells.size() < columns)
            continue;
        // A cell that is not a number becomes 0, because toFloat and toInt return 0 on failure;
        // the row is still kept.
        out.push_back({QString::fromLatin1(cells[nameAt]), cells[valueAt].toFloat(),
                       static_cast<uint8_t>(cells[typeAt].toInt())});
    }
    return out;
}

// Gives an empty list when the resource cannot be opened, so a vehicle can exist without
// parameters.
std::vector<Parameter> planeParameters() {
    QFile file(QStringLiteral(":/sim/plane_params.csv"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    std::vector<Parameter> parameters = parseParameterCsv(file.readAll());
    useSimulatedCompassValues(parameters);
    return parameters;
}

// Item 0 is home and the rest wind outwards around it, which gives each item its own position. A
// count of 0 or less gives an empty mission.
std::vector<MissionItem> sampleMission(int count, double latitude, double longitude) {
    std::vector<MissionItem> items;
    for (int seq = 0; seq < count; ++seq) {
        MissionItem item;
        item.seq = seq;
        if (seq == 0) {
            item.frame = 0; // home, absolute altitude
            item.latitude = latitude;
            item.longitude = longitude;
        } else {
            // Items 1 to count - 1 share one full turn, measured clockwise from north. With count
            // 5, item 1 lies at 90 degrees and 207 m, due east of home, and item 4 at 360 degrees
            // and 228 m, due north.
            const double angle = 2 * kPi * seq / std::max(1, count - 1);
            const double radius = 200.0 + 7.0 * seq;
            item.latitude = latitude + radius * std::cos(angle) / kEarthRadius * 180 / kPi;
            item.longitude =
                longitude + radius * std::sin(angle) / kEarthRadius * 180 / kPi / std::cos(latitude * kPi / 180);
            // Altitudes repeat every seven items between 50 and 110: item 1 gets 60, item 6 gets
            // 110 and item 7 is back at 50.
            item.altitude = float(50 + seq % 7 * 10);
            item.param1 = float(seq % 3);     // hold time
            item.param2 = float(2 + seq % 5); // acceptance radius
            if (seq % 10 == 9)
                item.command = 19; // MAV_CMD_NAV_LOITER_TIME
        }
        items.push_back(item);
    }
    return items;
}

// The generator takes its seed from m_faults, since the faults argument has been moved from by
// then. This needs m_faults to be declared before m_rng, because members are initialised in
// declaration order.
Vehicle::Vehicle(Options options, FaultPlan faults, QObject *parent)
    : QObject(parent), m_options(options), m_faults(std::move(faults)), m_rng(m_faults.seed),
      m_compassCalibration(std::make_unique<CompassCalibration>(*this)),
      m_sensorCalibration(std::make_unique<SensorCalibration>(*this)) {
    setParameters(planeParameters());
}

Vehicle::~Vehicle() { stop(); }

// Replaces the whole store and rebuilds the name lookup with it, since positions in the vector are
// also the indexes sent to the ground station. If a name occurs twice, the lookup finds the later
// entry, while the stream still sends both.
void Vehicle::setParameters(std::vector<Parameter> parameters) {
    m_parameters = std::move(parameters);
    m_parameterIndex.clear();
    for (int i = 0; i < int(m_parameters.size()); ++i)
        m_parameterIndex.insert(m_parameters[size_t(i)].name, i);
}

std::optional<Parameter> Vehicle::parameter(const QString &name) const {
    const auto it = m_parameterIndex.constFind(name);
    if (it == m_parameterIndex.cend())
        return std::nullopt;
    return m_parameters[size_t(it.value())];
}

// Stores the value as given, without the rounding and clamping of a PARAM_SET, and sends nothing.
// An unknown name is ignored.
void Vehicle::setParameterValue(const QString &name, float value) {
    const auto it = m_parameterIndex.constFind(name);
    if (it != m_parameterIndex.cend())
        m_parameters[size_t(it.value())].value = value;
}

void Vehicle::start() {
    // Set again on each call, so a second start restarts the simulated flight time even though
    // timers that are already active keep running.
    m_startMs = sv::Scheduler::current().nowMs();
    if (m_options.streamTelemetry && !m_telemetryTimer.isActive())
        m_telemetryTimer =
            sv::Scheduler::current().periodic(m_options.telemetryIntervalMs, this, [this] { tickTelemetry(); });
    if (m_options.statusTextIntervalMs > 0 && !m_statusTextTimer.isActive())
        m_statusTextTimer = sv::Scheduler::current().periodic(m_options.statusTextIntervalMs, this, [this] {
            // What a plane says on the ground and in the air, every severity once per turn.
            static const std::pair<uint8_t, const char *> kTexts[] = {
                {6, "EKF3 IMU0 is using GPS"},
                {4, "GPS 1: detected u-blox at 230400 baud"},
                {3, "PreArm: Compass not calibrated"},
                {5, "Mode FBWA"},
                {7, "<b>sim</b> tick & <i>markup</i> stays text"},
                {2, "Battery 1 is low 14.10V used 1250 mAh"},
                {1, "Failsafe. Long event on: type=1/reason=3"},
                {0, "Crash: Disarming"},
            };
            // The counter runs on and the modulo wraps it, so the ninth text is the first one
            // again.
            const auto &[severity, text] = kTexts[m_statusTextNext++ % std::size(kTexts)];
            sendStatusText(QString::fromLatin1(text), severity);
        });
}

void Vehicle::sendStatusText(const QString &text, uint8_t severity) {
    mavlink::Statustext s;
    s.severity = severity;
    // Cut to the size of the message field, as the copy below has no bound of its own.
    const QByteArray bytes = text.toLatin1().left(int(s.text.size()));
    std::memcpy(s.text.data(), bytes.constData(), size_t(bytes.size()));
    send(s);
}

// Cancels the timers and forgets waiting reads. Indexes not yet streamed stay in m_paramQueue
// until the next list request clears it. Frames received later are still handled and can start the
// parameter, read and upload timers again.
void Vehicle::stop() {
    m_telemetryTimer.cancel();
    m_statusTextTimer.cancel();
    m_paramTimer.cancel();
    m_readTimer.cancel();
    m_readQueue.clear();
    m_uploadTimer.cancel();
}

// With a 32-bit draw, the shift leaves 24 bits, and the factor is 1 / 2^24. The result then lies
// in [0, 1), so a rate of 1 loses each frame and the double holds the value exactly.
double Vehicle::random01() { return double(m_rng() >> 8) * (1.0 / 16777216.0); }

// Combines a regular loss with a random one. everyNth 3 loses calls 3, 6 and 9 of the given
// counter, and 0 turns that part off. Each direction passes its own counter.
bool Vehicle::drop(int everyNth, double rate, uint64_t &counter) {
    ++counter;
    bool lost = everyNth > 0 && counter % uint64_t(everyNth) == 0;
    // Drawn even if the count has already lost the frame, so a call uses one draw whenever a rate
    // is set. With a rate of 0 the generator is left untouched.
    if (rate > 0 && random01() < rate)
        lost = true;
    return lost;
}

// The last gate before the output. The order of checks matters: silence comes first and touches no
// counter, then the parameter limit, then random or regular loss. Statistics of sent frames count
// only what passed all three.
void Vehicle::emitFrame(uint32_t id, const QByteArray &frame) {
    if (m_faults.silent)
        return;
    // With a limit of 10, ten PARAM_VALUE frames get past this point and the eleventh silences the
    // vehicle for good, whatever the message. A negative limit turns this off.
    if (id == mavlink::ParamValue::kId && m_faults.silentAfterParamValues >= 0 &&
        m_paramValuesSent >= m_faults.silentAfterParamValues) {
        m_faults.silent = true;
        return;
    }
    // Counted before the drop below, so a value lost on the way down still uses up the limit.
    if (id == mavlink::ParamValue::kId)
        ++m_paramValuesSent;
    if (drop(m_faults.dropEveryNthDown, m_faults.dropRateDown, m_downCount)) {
        ++m_stats.framesDroppedDown;
        return;
    }
    ++m_stats.framesSent;
    ++m_stats.sentById[id];
    if (m_output)
        m_output(frame);
}

// ---- Input

void Vehicle::receive(const QByteArray &bytes) {
    // The output callback can lead straight back here with a peer's reply. Such bytes wait for the
    // running loop, which keeps the parser from being entered twice and keeps blocks in arrival
    // order.
    if (m_handling) {
        m_pendingInput.push_back(bytes);
        return;
    }
    m_handling = true;
    m_pendingInput.push_back(bytes);
    while (!m_pendingInput.empty()) {
        // Copied before the erase, which would leave a reference to the front element pointing at
        // something else. New blocks may also be appended while this one is parsed.
        const QByteArray block = m_pendingInput.front();
        m_pendingInput.erase(m_pendingInput.begin());
        m_parser.parse(std::span(reinterpret_cast<const uint8_t *>(block.constData()), size_t(block.size())),
                       [this](const mavlink::Frame &frame) { handleFrame(frame); });
    }
    m_handling = false;
}

// Applies upstream loss first, then logs, then checks for silence. The log therefore shows what
// reached the vehicle, including frames that a silent vehicle leaves unanswered.
void Vehicle::handleFrame(const mavlink::Frame &frame) {
    ++m_stats.framesReceived;
    if (drop(m_faults.dropEveryNthUp, m_faults.dropRateUp, m_upCount)) {
        ++m_stats.framesDroppedUp;
        return;
    }
    if (m_receivedLog)
        logReceived(frame);
    if (m_faults.silent)
        return;
    const uint8_t me = m_options.systemId;
    switch (frame.messageId) {
        case mavlink::ParamRequestList::kId: {
            if (!addressedTo(mavlink::decode<mavlink::ParamRequestList>(frame), me))
                return;
            // A repeated request starts again from index 0 instead of appending a second list. A
            // running timer is kept together with the credit it has collected.
            m_paramQueue.clear();
            for (int i = 0; i < int(m_parameters.size()); ++i)
                m_paramQueue.push_back(i);
            if (!m_paramTimer.isActive()) {
                m_paramCredit = 0;
                m_paramTimer = sv::Scheduler::current().periodic(kParamTickMs, this, [this] { tickParams(); });
            }
            break;
        }
        case mavlink::ParamRequestRead::kId: handleParamRequestRead(frame); break;
        case mavlink::ParamSet::kId: handleParamSet(frame); break;
        case mavlink::MissionRequestList::kId: {
            const auto m = mavlink::decode<mavlink::MissionRequestList>(frame);
            if (!addressedTo(m, me))
                return;
            mavlink::MissionCount count;
            count.target_system = frame.systemId;
            count.target_component = frame.componentId;
            count.count = static_cast<uint16_t>(m_mission.size());
            count.mission_type = m.mission_type;
            send(count);
            break;
        }
        case mavlink::MissionRequestInt::kId: {
            const auto m = mavlink::decode<mavlink::MissionRequestInt>(frame);
            // The option answers even an integer request with the float MISSION_ITEM, to exercise
            // a ground station that must accept both forms.
            if (addressedTo(m, me))
                sendMissionItem(m.seq, !m_options.replyWithMissionItem);
            break;
        }
        case mavlink::MissionRequest::kId: {
            const auto m = mavlink::decode<mavlink::MissionRequest>(frame);
            if (addressedTo(m, me))
                sendMissionItem(m.seq, false);
            break;
        }
        case mavlink::MissionAck::kId:
            if (addressedTo(mavlink::decode<mavlink::MissionAck>(frame), me))
                ++m_stats.missionAcksReceived;
            break;
        case mavlink::MissionCount::kId: {
            const auto m = mavlink::decode<mavlink::MissionCount>(frame);
            if (addressedTo(m, me))
                startUpload(m.count);
            break;
        }
        case mavlink::MissionItemInt::kId: {
            const auto m = mavlink::decode<mavlink::MissionItemInt>(frame);
            if (!addressedTo(m, me))
                return;
            // Coordinates are kept twice: as degrees, 473977419 becoming 47.3977419, and as the
            // integers received. The final true marks an item that came in integer form.
            receiveUploadItem({m.seq, m.frame, m.command, m.current, m.autocontinue, m.param1, m.param2, m.param3,
                               m.param4, m.x / 1e7, m.y / 1e7, m.z, m.x, m.y, true});
            break;
        }
        case mavlink::MissionItem::kId: {
            const auto m = mavlink::decode<mavlink::MissionItem>(frame);
            if (!addressedTo(m, me))
                return;
            // The float form carries degrees, so the integers are derived by rounding to 1e-7
            // degree, and the final false marks their origin.
            receiveUploadItem({m.seq, m.frame, m.command, m.current, m.autocontinue, m.param1, m.param2, m.param3,
                               m.param4, double(m.x), double(m.y), m.z,
                               static_cast<int32_t>(std::lround(double(m.x) * 1e7)),
                               static_cast<int32_t>(std::lround(double(m.y) * 1e7)), false});
            break;
        }
        case mavlink::CommandLong::kId: handleCommandLong(frame); break;
        default: break;
    }
    // Reached by cases that break, including unknown ids. Frames lost or met with silence are not
    // counted here, nor are those whose case returned because they name another system. Handlers
    // that check the target themselves return to this line, so their frames count for any target.
    ++m_stats.receivedById[frame.messageId];
}

// ---- Parameters

void Vehicle::tickParams() {
    // Credit is the number of values that may go out now, and fractions carry over. At 200 per
    // second a 5 ms tick earns exactly 1; at 50 it earns 0.25, so a value leaves on each fourth
    // tick. A rate below 1 is taken as 1, so the queue still drains.
    m_paramCredit += double(std::max(1, m_options.paramStreamRate)) * double(kParamTickMs) / 1000.0;
    for (; m_paramCredit >= 1 && !m_paramQueue.empty(); m_paramCredit -= 1) {
        const int index = m_paramQueue.front();
        m_paramQueue.pop_front();
        sendParamValue(index);
    }
    if (m_paramQueue.empty())
        m_paramTimer.cancel();
}

// Shared by the stream, single reads and the echo of a PARAM_SET, so planned losses apply to these
// alike. An index outside the store sends nothing.
void Vehicle::sendParamValue(int index) {
    if (index < 0 || index >= int(m_parameters.size()))
        return;
    const Parameter &p = m_parameters[size_t(index)];
    const auto planned = m_faults.dropParamFirstSends.constFind(p.name);
    // With 2 planned for a name, its first two sends are swallowed and the third goes out. These
    // losses happen before a frame exists, so framesDroppedDown does not include them.
    if (planned != m_faults.dropParamFirstSends.cend() && m_paramDrops.value(p.name) < planned.value()) {
        ++m_paramDrops[p.name];
        return;
    }
    mavlink::ParamValue m;
    m.param_id = paramId(p.name);
    m.param_value = p.value;
    m.param_type = p.type;
    m.param_count = static_cast<uint16_t>(m_parameters.size());
    m.param_index = static_cast<uint16_t>(index);
    send(m);
}

// An unknown name becomes -1, which the overload by index refuses.
void Vehicle::sendParamValue(const QString &name) { sendParamValue(m_parameterIndex.value(name, -1)); }

void Vehicle::handleParamRequestRead(const mavlink::Frame &frame) {
    const auto m = mavlink::decode<mavlink::ParamRequestRead>(frame);
    if (!addressedTo(m, m_options.systemId))
        return;
    // A request names its parameter by index or, when the index is negative, by id. The id is
    // decoded only in the second case.
    const int index = m.param_index;
    const QString name = index >= 0 ? QString() : paramName(m.param_id);
    if (index >= 0)
        m_stats.paramReadIndexes.push_back(index);
    else
        m_stats.paramReadNames.append(name);
    const Options &o = m_options;
    // With no rate, depth or delay configured, the answer leaves at once, within the handling of
    // the request. Otherwise requests go through the queue and a timer.
    if (o.paramReadRate <= 0 && o.paramReadQueueDepth <= 0 && o.paramReadDelayMs <= 0) {
        answerParamRead(index, name);
        return;
    }
    // A full queue loses the request without an answer: with depth 4 and four waiting, the fifth
    // is refused. It is still in the read statistics above, which record what was asked, not what
    // was served.
    if (o.paramReadQueueDepth > 0 && int(m_readQueue.size()) >= o.paramReadQueueDepth) {
        ++m_stats.paramReadsRefused;
        return;
    }
    // The delay is the same for each request, so due times follow arrival order and looking at the
    // front alone is enough.
    m_readQueue.push_back({index, name, sv::Scheduler::current().nowMs() + std::max<int64_t>(0, o.paramReadDelayMs)});
    m_stats.paramReadQueuePeak = std::max(m_stats.paramReadQueuePeak, int(m_readQueue.size()));
    scheduleParamRead();
}

void Vehicle::answerParamRead(int index, const QString &name) {
    if (index >= 0)
        sendParamValue(index);
    else
        sendParamValue(name); // an unknown name gets no answer
}

// Arms one timer for the front request, so calling it again while that timer runs changes nothing.
void Vehicle::scheduleParamRead() {
    if (m_readTimer.isActive() || m_readQueue.empty())
        return;
    const int64_t now = sv::Scheduler::current().nowMs();
    // The later of the request's own delay and the next slot the rate allows. Rounding up keeps to
    // the rate: at 30 per second, a read served at 1000 opens the next slot at 1033.33, and the
    // timer aims for 1034.
    const int64_t due = std::max(m_readQueue.front().dueMs, int64_t(std::ceil(m_nextReadMs)));
    m_readTimer =
        sv::Scheduler::current().singleShot(std::max<int64_t>(0, due - now), this, [this] { serveParamRead(); });
}

void Vehicle::serveParamRead() {
    if (m_readQueue.empty())
        return;
    const PendingRead read = m_readQueue.front();
    m_readQueue.pop_front();
    const double now = double(sv::Scheduler::current().nowMs());
    // Set before the answer goes out, because a peer may reply with a new request during the send.
    // That request is then scheduled against the new slot, and the call at the end finds the timer
    // already active.
    m_nextReadMs = m_options.paramReadRate > 0 ? now + 1000.0 / m_options.paramReadRate : now;
    answerParamRead(read.index, read.name);
    scheduleParamRead();
}

// The echo carries the value the vehicle now holds, which may differ from the one requested.
// Setting an 8-bit signed parameter to 200 is answered with 127, and a read-only one with its old
// value. Unknown names and those planned as unanswered get no reply and no change.
void Vehicle::handleParamSet(const mavlink::Frame &frame) {
    const auto m = mavlink::decode<mavlink::ParamSet>(frame);
    if (!addressedTo(m, m_options.systemId))
        return;
    const QString name = paramName(m.param_id);
    const auto it = m_parameterIndex.constFind(name);
    if (it == m_parameterIndex.cend() || m_faults.unansweredParamSets.contains(name))
        return;
    Parameter &p = m_parameters[size_t(it.value())];
    if (!m_faults.readOnlyParams.contains(name))
        p.value = storedAs(p.type, m.param_value);
    sendParamValue(it.value());
}

// ---- Missions

void Vehicle::sendMissionItem(int seq, bool asInt) {
    // A request past the end of the mission, or any request to an empty one, gets no answer.
    if (seq < 0 || seq >= int(m_mission.size()))
        return;
    const auto planned = m_faults.dropMissionItemFirstSends.constFind(seq);
    if (planned != m_faults.dropMissionItemFirstSends.cend() && m_itemDropsDown.value(seq) < planned.value()) {
        ++m_itemDropsDown[seq];
        return;
    }
    const MissionItem &item = m_mission[size_t(seq)];
    // Generic, since both message types name these fields alike. Position is left to the branches
    // below, where the same x and y hold different units.
    auto fill = [&](auto &m) {
        m.target_system = 255;
        m.target_component = 0;
        m.seq = static_cast<uint16_t>(item.seq);
        m.frame = static_cast<uint8_t>(item.frame);
        m.command = static_cast<uint16_t>(item.command);
        m.current = static_cast<uint8_t>(item.seq == m_currentSeq ? 1 : 0);
        m.autocontinue = static_cast<uint8_t>(item.autocontinue);
        m.param1 = item.param1;
        m.param2 = item.param2;
        m.param3 = item.param3;
        m.param4 = item.param4;
        m.z = item.altitude;
    };
    if (asInt) {
        mavlink::MissionItemInt m;
        fill(m);
        // Integer degrees times 1e7 keep about a centimetre, while the float form below has
        // roughly seven significant digits for the whole coordinate.
        m.x = static_cast<int32_t>(std::lround(item.latitude * 1e7));
        m.y = static_cast<int32_t>(std::lround(item.longitude * 1e7));
        send(m);
    } else {
        mavlink::MissionItem m;
        fill(m);
        m.x = float(item.latitude);
        m.y = float(item.longitude);
        send(m);
    }
}

// Drops any upload in progress and starts over at item 0. Items gather in m_uploadItems, so the
// current mission stays in force until the new one is complete.
void Vehicle::startUpload(int count) {
    m_uploadTimer.cancel();
    m_uploadItems.clear();
    m_uploadCount = count;
    m_uploadNext = 0;
    m_uploadRetries = 0;
    m_uploading = count > 0;
    // A count of 0 clears the mission. No item will follow, so the acknowledgement is sent right
    // here.
    if (!m_uploading) {
        m_mission.clear();
        mavlink::MissionAck ack;
        ack.target_system = 255;
        ack.type = kMavMissionAccepted;
        send(ack);
        return;
    }
    requestUploadItem();
}

// Asks for item m_uploadNext and arms the retry timer, which calls back here. Each call replaces
// the earlier timer, so one retry at most is pending.
void Vehicle::requestUploadItem() {
    if (m_options.requestWithMissionRequest) {
        mavlink::MissionRequest m;
        m.target_system = 255;
        m.seq = static_cast<uint16_t>(m_uploadNext);
        send(m);
    } else {
        mavlink::MissionRequestInt m;
        m.target_system = 255;
        m.seq = static_cast<uint16_t>(m_uploadNext);
        send(m);
    }
    m_uploadTimer.cancel();
    m_uploadTimer = sv::Scheduler::current().singleShot(m_options.uploadRetryMs, this, [this] {
        if (!m_uploading)
            return;
        // With a maximum of 5, the first request is followed by five repeats, and the sixth
        // timeout gives up.
        if (++m_uploadRetries > m_options.uploadMaxRetries) {
            m_uploading = false; // the ground station went away: keep the old mission
            return;
        }
        requestUploadItem();
    });
}

void Vehicle::receiveUploadItem(const MissionItem &item) {
    // The plan is the one used for downloads, but uploads have their own counter, so losing an
    // item in one direction does not use up losses in the other.
    const auto planned = m_faults.dropMissionItemFirstSends.constFind(item.seq);
    if (planned != m_faults.dropMissionItemFirstSends.cend() && m_itemDropsUp.value(item.seq) < planned.value()) {
        ++m_itemDropsUp[item.seq];
        return;
    }
    if (!m_uploading) {
        // The last item again: our acknowledgement was lost, so repeat it.
        if (m_uploadCount > 0 && item.seq == m_uploadCount - 1) {
            mavlink::MissionAck ack;
            ack.target_system = 255;
            ack.type = m_lastUploadAccepted ? kMavMissionAccepted : uint8_t(m_faults.missionAckError.value_or(1));
            send(ack);
        }
        return;
    }
    // A duplicate lands here too: if item 2 arrives again while 3 is awaited, 3 is requested once
    // more. The retry count is left as it is, since there was no progress.
    if (item.seq != m_uploadNext) {
        requestUploadItem(); // out of order: ask for the one we need
        return;
    }
    m_uploadItems.push_back(item);
    ++m_uploadNext;
    // The limit therefore applies to timeouts in a row for one item, not to the whole upload.
    m_uploadRetries = 0;
    if (m_uploadNext < m_uploadCount) {
        requestUploadItem();
        return;
    }
    // Reached once the last item is in: with count 3, item 2 raises m_uploadNext to 3. The mission
    // is replaced only on acceptance, so a planned error leaves the old one in place.
    m_uploading = false;
    m_uploadTimer.cancel();
    mavlink::MissionAck ack;
    ack.target_system = 255;
    m_lastUploadAccepted = !m_faults.missionAckError.has_value();
    if (m_lastUploadAccepted) {
        m_mission = m_uploadItems;
        ack.type = kMavMissionAccepted;
    } else {
        ack.type = static_cast<uint8_t>(*m_faults.missionAckError);
    }
    send(ack);
}

// ---- Commands

void Vehicle::logReceived(const mavlink::Frame &frame) {
    // Nine significant digits tell any two floats apart, so 0.1f is logged as 0.100000001.
    const auto number = [](double v) { return QString::number(v, 'g', 9); };
    switch (frame.messageId) {
        case mavlink::CommandLong::kId: {
            const auto m = mavlink::decode<mavlink::CommandLong>(frame);
            m_receivedLog(QStringLiteral("COMMAND_LONG target=%1 command=%2 param1=%3 param2=%4")
                              .arg(m.target_system)
                              .arg(m.command)
                              .arg(number(m.param1), number(m.param2)));
            break;
        }
        // handleFrame has no case for COMMAND_INT, so the log is where its content becomes
        // visible; no acknowledgement is sent.
        case mavlink::CommandInt::kId: {
            const auto m = mavlink::decode<mavlink::CommandInt>(frame);
            m_receivedLog(QStringLiteral("COMMAND_INT target=%1 command=%2 x=%3 y=%4")
                              .arg(m.target_system)
                              .arg(m.command)
                              .arg(m.x)
                              .arg(m.y));
            break;
        }
        case mavlink::ParamSet::kId: {
            const auto m = mavlink::decode<mavlink::ParamSet>(frame);
            // The length is limited to 16 because a full-length id has no terminator.
            const QString name = QString::fromLatin1(m.param_id.data(), qsizetype(qstrnlen(m.param_id.data(), 16)));
            m_receivedLog(QStringLiteral("PARAM_SET target=%1 name=%2 value=%3")
                              .arg(m.target_system)
                              .arg(name, number(m.param_value)));
            break;
        }
        default: break;
    }
}

// Each command addressed to this vehicle ends in one COMMAND_ACK, sent after its effects. The
// result starts as accepted, and a case changes it only to report something else.
void Vehicle::handleCommandLong(const mavlink::Frame &frame) {
    const auto m = mavlink::decode<mavlink::CommandLong>(frame);
    if (!addressedTo(m, m_options.systemId))
        return;
    uint8_t result = 0; // MAV_RESULT_ACCEPTED
    switch (m.command) {
        case kCmdDoSetMode: m_customMode = static_cast<uint32_t>(m.param2); break;
        // Arming shows up in later telemetry: throttle, battery current, and the mode and status
        // of the heartbeat.
        case kCmdArmDisarm: m_armed = m.param1 > 0.5f; break;
        case kCmdPreflightStorage:
            // Parameters to storage (param1 1; 0 reads them back, which a simulated store has no
            // need of); the mission store is left alone. Values written are kept already.
            result = (int(m.param1) == 0 || int(m.param1) == 1) ? 0 : 3; // ACCEPTED : UNSUPPORTED
            ++m_parameterStores;
            break;
        case kCmdSetMessageInterval: // accepted; the stream keeps its own rate
            break;
        case kCmdRequestMessage:
            if (int(m.param1) == kMsgAutopilotVersion) {
                mavlink::AutopilotVersion v;
                // One version number per byte from the top, so 4.5.7 becomes 0x04050700. The
                // message leaves before the acknowledgement.
                v.flight_sw_version = (4u << 24) | (5u << 16) | (7u << 8);
                v.board_version = 50;
                v.vendor_id = 0x1209;
                v.product_id = 0x5741;
                send(v);
            } else {
                result = 3; // MAV_RESULT_UNSUPPORTED
            }
            break;
        default:
            // The helpers are asked in this order, and the first that handles the command supplies
            // the result. A command that neither handles is acknowledged as accepted.
            if (CompassCalibration::handles(m.command))
                result = m_compassCalibration->command(m);
            else if (SensorCalibration::handles(m.command))
                result = m_sensorCalibration->command(m);
            break;
    }
    mavlink::CommandAck ack;
    ack.command = m.command;
    ack.result = result;
    ack.target_system = frame.systemId;
    ack.target_component = frame.componentId;
    send(ack);
}

// ---- Telemetry

double Vehicle::scaling(const QString &name, double served) const {
    // Ratio of the current value to the served one: BATT_VOLT_MULT raised from 10.1 to 20.2 gives
    // 2, so 16.6 V is reported as 33.2 V. A missing or non-finite parameter leaves the reading
    // unscaled.
    const auto p = parameter(name);
    if (!p || !std::isfinite(p->value) || served == 0)
        return 1.0;
    return double(p->value) / served;
}

// Derives the whole state from the elapsed time, so nothing accumulates between ticks and messages
// of one tick agree with each other. Fast messages go out on each call, the rest on one call in
// five.
void Vehicle::tickTelemetry() {
    const double t = double(sv::Scheduler::current().nowMs() - m_startMs) / 1000.0;
    const double speed = 20.0;   // m/s
    const double radius = 250.0; // m
    // Radians flown along the circle, 0.08 per second, so a lap takes about 78.5 s.
    const double angle = speed * t / radius;
    const double north = radius * std::cos(angle);
    const double east = radius * std::sin(angle);
    const double lat = m_options.homeLatitude + north / kEarthRadius * 180 / kPi;
    const double lon =
        m_options.homeLongitude + east / kEarthRadius * 180 / kPi / std::cos(m_options.homeLatitude * kPi / 180);
    const double relativeAlt = 80 + 5 * std::sin(t / 10);
    // The circle starts north of home and runs clockwise, so the course is the angle plus 90
    // degrees: due east at time 0. fmod keeps the sign of its input, hence the correction below
    // for negative results.
    double heading = std::fmod(angle * 180 / kPi + 90, 360);
    if (heading < 0)
        heading += 360;
    const uint32_t bootMs = static_cast<uint32_t>(t * 1000);

    mavlink::Attitude att;
    att.time_boot_ms = bootMs;
    // atan(400 / 250 / 9.81) is about 0.162 rad, or 9.3 degrees.
    att.roll = float(std::atan(speed * speed / radius / 9.81)); // the bank of a level turn
    att.pitch = float(0.05 * std::sin(t));
    att.yaw = float(heading * kPi / 180);
    send(att);

    mavlink::GlobalPositionInt pos;
    pos.time_boot_ms = bootMs;
    pos.lat = static_cast<int32_t>(std::lround(lat * 1e7));
    pos.lon = static_cast<int32_t>(std::lround(lon * 1e7));
    // Altitudes are in millimetres and the heading in hundredths of a degree, so 90 degrees is
    // sent as 9000 and the largest value still fits 16 bits.
    pos.alt = static_cast<int32_t>((m_options.homeAltitude + relativeAlt) * 1000);
    pos.relative_alt = static_cast<int32_t>(relativeAlt * 1000);
    pos.hdg = static_cast<uint16_t>(heading * 100);
    send(pos);

    mavlink::VfrHud hud;
    hud.airspeed = float(speed + 1.5 * std::sin(t / 3));
    hud.groundspeed = float(speed);
    hud.heading = static_cast<int16_t>(heading);
    hud.throttle = static_cast<uint16_t>(m_armed ? 55 : 0);
    hud.alt = float(m_options.homeAltitude + relativeAlt);
    hud.climb = float(0.5 * std::cos(t / 10));
    send(hud);
    m_sensorCalibration->sendRcChannels(bootMs);

    // Tested before the increment, so the very first tick sends the slow group and a new peer need
    // not wait for a heartbeat; after that it is ticks 5, 10 and so on.
    if (m_tick++ % 5 != 0)
        return;

    mavlink::Heartbeat hb;
    hb.type = m_options.vehicleType;
    hb.autopilot = 3; // ArduPilot
    // 0x01 says that custom_mode is valid, and 0x80 is MAVLink's armed flag.
    hb.base_mode = static_cast<uint8_t>(0x01 | (m_armed ? 0x80 : 0));
    hb.custom_mode = m_customMode;
    hb.system_status = m_armed ? 4 : 3; // active : standby
    hb.mavlink_version = 3;
    send(hb);

    mavlink::SysStatus sys;
    sys.onboard_control_sensors_present = 0x2F;
    sys.onboard_control_sensors_enabled = 0x2F;
    sys.onboard_control_sensors_health = 0x2F;
    sys.load = 250;
    // A 4S pack measured through an analog monitor: what the vehicle reports follows its scaling
    // parameters as ArduPilot's does (a sensor reading times BATT_VOLT_MULT, times
    // BATT_AMP_PERVLT), so a calibration changes the reported values. The pack's true values
    // are those reported with the served scaling (10.1 and 17).
    const double voltage = std::max(14.0, 16.6 - t / 600.0) * scaling(QStringLiteral("BATT_VOLT_MULT"), 10.1);
    const double current = (m_armed ? 12.5 : 0.8) * scaling(QStringLiteral("BATT_AMP_PERVLT"), 17.0);
    // Millivolts, held below 65535 because that value means unknown. The current is in hundredths
    // of an ampere, 12.5 A becoming 1250, and stays at 0 or above because -1 means not measured.
    sys.voltage_battery = static_cast<uint16_t>(std::clamp(voltage * 1000, 0.0, 65534.0));
    sys.current_battery = static_cast<int16_t>(std::clamp(current * 100, 0.0, 32767.0));
    sys.battery_remaining = m_options.reportBatteryRemaining
                                ? static_cast<int8_t>(std::clamp(100 - int(t / 36), 0, 100))
                                : int8_t(-1); // not measured
    send(sys);

    // What the pack gave so far, as ArduPilot counts it against BATT_CAPACITY (the level above
    // falls 1 % every 36 s).
    mavlink::BatteryStatus battery;
    battery.id = 0;
    battery.battery_function = 1;    // all flight systems
    battery.type = 1;                // LiPo
    battery.temperature = INT16_MAX; // not measured
    // UINT16_MAX marks a cell as unused. The first entry then carries the voltage of the whole
    // pack, as no single cells are measured.
    battery.voltages.fill(UINT16_MAX);
    battery.voltages[0] = sys.voltage_battery;
    battery.current_battery = sys.current_battery;
    const auto capacity = parameter(QStringLiteral("BATT_CAPACITY"));
    const double capacityMah = capacity ? double(capacity->value) : 3300.0;
    // Grows evenly over one hour, in step with the percentage: after 1800 s a 3300 mAh pack has
    // given 1650. The cap stops it at the full capacity.
    battery.current_consumed = static_cast<int32_t>(std::lround(std::min(t / 3600.0, 1.0) * capacityMah));
    battery.energy_consumed = -1;
    battery.battery_remaining = sys.battery_remaining;
    send(battery);

    mavlink::GpsRawInt gps;
    // Microseconds since start, not calendar time.
    gps.time_usec = uint64_t(t * 1e6);
    gps.fix_type = 3;
    // Copied from the position message so that both report the same point in this tick.
    gps.lat = pos.lat;
    gps.lon = pos.lon;
    gps.alt = pos.alt;
    gps.eph = 90;
    gps.epv = 140;
    gps.vel = static_cast<uint16_t>(speed * 100);
    gps.cog = static_cast<uint16_t>(heading * 100);
    gps.satellites_visible = 14;
    send(gps);

    // Home as ArduPlane reports it: position and altitude, the local offset from the EKF origin,
    // and NaN in what it does not fill (the quaternion and the approach vector).
    mavlink::HomePosition home;
    home.latitude = static_cast<int32_t>(std::lround(m_options.homeLatitude * 1e7));
    home.longitude = static_cast<int32_t>(std::lround(m_options.homeLongitude * 1e7));
    home.altitude = static_cast<int32_t>(std::lround(m_options.homeAltitude * 1000));
    home.q.fill(std::numeric_limits<float>::quiet_NaN());
    home.approach_x = home.approach_y = home.approach_z = std::numeric_limits<float>::quiet_NaN();
    home.time_usec = gps.time_usec;
    send(home);

    // An empty mission has no current item to report, so the message is left out.
    if (!m_mission.empty()) {
        mavlink::MissionCurrent current;
        current.seq = static_cast<uint16_t>(m_currentSeq);
        current.total = static_cast<uint16_t>(m_mission.size());
        send(current);
    }
}

} // namespace sim
