#pragma once

// A simulated fixed-wing vehicle that speaks MAVLink 2 (ArduPilot dialect) through the system's
// own codec. It streams telemetry, serves a parameter list and runs the mission protocol in both
// directions, and it can be told to lose frames and misbehave (SimFaultPlan). It knows nothing of
// its transport: bytes come in through receive(), frames go out through the output function, one
// frame per call. All its timers run on sv::Scheduler::current(), so a test drives it with a
// manual clock.

#include "sim_calibration.h"
#include "sim_compass.h"

#include "mavlink/parser.h"
#include "mavlink/serializer.h"
#include "reactive/scheduler.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace sim {

// What the simulated link and vehicle get wrong. Frame counts include telemetry.
struct FaultPlan {
    // Ground to vehicle ("up") and vehicle to ground ("down"): drop every Nth frame (0: never)
    // and, independently, a random share of frames (0..1) drawn from a generator seeded with `seed`.
    int dropEveryNthUp = 0;
    int dropEveryNthDown = 0;
    double dropRateUp = 0;
    double dropRateDown = 0;
    uint32_t seed = 1;

    // PARAM_VALUE of these parameters is lost on its first N sends.
    QHash<QString, int> dropParamFirstSends;
    // Mission items of these seqs are lost on their first N trips, in either direction.
    QHash<int, int> dropMissionItemFirstSends;
    // An upload ends with a MISSION_ACK of this type (MAV_MISSION_RESULT) instead of accepted.
    std::optional<int> missionAckError;
    // Writes to these parameters are refused: the answer carries the unchanged value.
    QSet<QString> readOnlyParams;
    // Writes to these parameters get no answer at all (they are not applied either).
    QSet<QString> unansweredParamSets;
    // Sends nothing and ignores everything.
    bool silent = false;
    // Goes silent after this many PARAM_VALUE frames were sent (lost ones included); -1: never.
    int silentAfterParamValues = -1;
};

struct Options {
    uint8_t systemId = 1;
    uint8_t componentId = 1;
    // HEARTBEAT type (MAV_TYPE): 1 fixed wing; 2 quadrotor serves a copter's list given with --params.
    uint8_t vehicleType = 1;
    // The full list streams at this many values a second, as fast as ArduPlane sends it on a
    // fast link (1,406 in 0.7 s).
    int paramStreamRate = 2000;
    // Single reads (PARAM_REQUEST_READ, by index or by name) as ArduPlane serves them: a request
    // waits in a queue of `paramReadQueueDepth`, and one that finds the queue full is dropped
    // without a word; the queue is served at `paramReadRate` a second, and no answer leaves
    // sooner than `paramReadDelayMs` after its request arrived (with the in-memory link's 5 ms
    // each way a lone read takes 100 ms there and back; ArduPlane: 50-105 ms, median 99 ms).
    // 0: no such limit; all three 0: every read is answered at once.
    int paramReadRate = 50;
    int paramReadQueueDepth = 20;
    int64_t paramReadDelayMs = 90;
    // Telemetry: attitude, position and HUD every `telemetryIntervalMs`; heartbeat, SYS_STATUS,
    // GPS and mission progress every fifth tick. Off in most protocol tests.
    bool streamTelemetry = true;
    int64_t telemetryIntervalMs = 200;
    // One STATUSTEXT of a sample set every this many ms, the severities 0 to 7 in a mixed turn;
    // 0: none (the vehicle then speaks only while calibrating).
    int64_t statusTextIntervalMs = 0;
    // Answer MISSION_REQUEST_INT with MISSION_ITEM (degrees) instead of MISSION_ITEM_INT.
    bool replyWithMissionItem = false;
    // Ask for uploaded items with MISSION_REQUEST instead of MISSION_REQUEST_INT.
    bool requestWithMissionRequest = false;
    // During an upload, ask again for an item that does not come within this time; give up after
    // `uploadMaxRetries` asks in a row.
    int64_t uploadRetryMs = 1000;
    int uploadMaxRetries = 8;
    // SYS_STATUS carries the pack's remaining charge; false: -1 (not measured).
    bool reportBatteryRemaining = true;
    // Home of the simulated flight (degrees, metres above mean sea level).
    double homeLatitude = 22.5428;
    double homeLongitude = 113.9589;
    double homeAltitude = 40;
};

struct Parameter {
    QString name;
    float value = 0;
    uint8_t type = 9; // MAV_PARAM_TYPE
};

struct MissionItem {
    int seq = 0;
    int frame = 3;
    int command = 16; // MAV_CMD_NAV_WAYPOINT
    int current = 0;
    int autocontinue = 1;
    float param1 = 0, param2 = 0, param3 = 0, param4 = 0;
    double latitude = 0; // degrees
    double longitude = 0;
    float altitude = 0;
    // How an uploaded item's position arrived: degrees times 10^7 as sent in MISSION_ITEM_INT
    // (wireE7 true), or the float degrees of MISSION_ITEM rounded to that unit.
    int32_t latitudeE7 = 0;
    int32_t longitudeE7 = 0;
    bool wireE7 = false;
};

// Counters a test can check.
struct Stats {
    uint64_t framesSent = 0; // handed to the output
    uint64_t framesDroppedDown = 0;
    uint64_t framesReceived = 0; // accepted by the parser
    uint64_t framesDroppedUp = 0;
    QHash<uint32_t, int> receivedById; // handled (not dropped) frames per message id
    QHash<uint32_t, int> sentById;     // sent (not dropped) frames per message id
    QStringList paramReadNames;        // names of PARAM_REQUEST_READ by name, in order
    std::vector<int> paramReadIndexes; // indexes of PARAM_REQUEST_READ by index, in order
    int paramReadsRefused = 0;         // reads dropped because the queue was full
    int paramReadQueuePeak = 0;        // most reads waiting at once
    int missionAcksReceived = 0;
};

// The parameter list of a real ArduPlane 4.7 (SITL, OSD on, without the SIM_ parameters of its
// simulator): 1,285 names, values and types in the vehicle's own order. Only the compass entries'
// values are the simulated compasses' (see useSimulatedCompassValues()).
std::vector<Parameter> planeParameters();
// Parameters from a CSV text whose header names the columns "name", "value" and "type"
// (others, such as "index", are ignored); rows keep the file's order.
std::vector<Parameter> parseParameterCsv(const QByteArray &csv);
// A mission of `count` items (home, then waypoints on a circle around it).
std::vector<MissionItem> sampleMission(int count, double latitude, double longitude);

class Vehicle : public QObject {
    Q_OBJECT

public:
    using Output = std::function<void(const QByteArray &frame)>;

    explicit Vehicle(Options options = {}, FaultPlan faults = {}, QObject *parent = nullptr);
    ~Vehicle() override;

    void setOutput(Output output) { m_output = std::move(output); }
    // Gets one line per command and parameter write received (COMMAND_LONG, COMMAND_INT,
    // PARAM_SET), whoever it is addressed to, before anything else is done with it:
    // "COMMAND_LONG target=1 command=176 param1=1 param2=11", "PARAM_SET target=1 name=X value=2".
    using ReceivedLog = std::function<void(const QString &line)>;
    void setReceivedLog(ReceivedLog log) { m_receivedLog = std::move(log); }
    // Starts the telemetry stream (if enabled).
    void start();
    void stop();

    // Bytes from the ground station, in any block size.
    void receive(const QByteArray &bytes);

    FaultPlan &faults() { return m_faults; }
    const Options &options() const { return m_options; }
    const Stats &stats() const { return m_stats; }

    void setParameters(std::vector<Parameter> parameters);
    const std::vector<Parameter> &parameters() const { return m_parameters; }
    std::optional<Parameter> parameter(const QString &name) const;
    // MAV_CMD_PREFLIGHT_STORAGE commands received.
    int parameterStores() const { return m_parameterStores; }
    // Changes one listed parameter's value (the vehicle's own doing; nothing is sent).
    void setParameterValue(const QString &name, float value);
    CompassCalibration &compassCalibration() { return *m_compassCalibration; }
    SensorCalibration &sensorCalibration() { return *m_sensorCalibration; }
    void setMission(std::vector<MissionItem> mission) { m_mission = std::move(mission); }
    const std::vector<MissionItem> &mission() const { return m_mission; }
    int currentMissionSeq() const { return m_currentSeq; }
    void setCurrentMissionSeq(int seq) { m_currentSeq = seq; }

    uint32_t customMode() const { return m_customMode; }
    bool armed() const { return m_armed; }
    // What a pilot's switch would do; the next heartbeat reports it.
    void setCustomMode(uint32_t mode) { m_customMode = mode; }
    void setArmed(bool armed) { m_armed = armed; }

    // Sends any message from the vehicle, through the fault plan like every other frame.
    template <typename M>
    void send(const M &message) {
        const mavlink::EncodedFrame frame =
            mavlink::encodeV2(message, {m_sequence++, m_options.systemId, m_options.componentId});
        emitFrame(M::kId, QByteArray(reinterpret_cast<const char *>(frame.bytes.data()), qsizetype(frame.size)));
    }
    // A STATUSTEXT; text beyond the frame's 50 characters is cut.
    void sendStatusText(const QString &text, uint8_t severity);
    void sendParamValue(int index);
    // Sends the current parameter list's PARAM_VALUE of `name` if it exists.
    void sendParamValue(const QString &name);

private:
    void emitFrame(uint32_t id, const QByteArray &frame);
    bool drop(int everyNth, double rate, uint64_t &counter);
    void handleFrame(const mavlink::Frame &frame);
    void logReceived(const mavlink::Frame &frame);
    void tickParams();
    void tickTelemetry();
    void handleParamSet(const mavlink::Frame &frame);
    void handleParamRequestRead(const mavlink::Frame &frame);
    void answerParamRead(int index, const QString &name);
    void scheduleParamRead();
    void serveParamRead();
    void handleCommandLong(const mavlink::Frame &frame);
    // The present value of a scaling parameter over the one the vehicle serves (1 without it).
    double scaling(const QString &name, double served) const;
    void sendMissionItem(int seq, bool asInt);
    void startUpload(int count);
    void requestUploadItem();
    void receiveUploadItem(const MissionItem &item);
    double random01();

    Options m_options;
    FaultPlan m_faults;
    Output m_output;
    ReceivedLog m_receivedLog;
    mavlink::Parser m_parser;
    std::mt19937 m_rng;
    uint8_t m_sequence = 0;
    uint64_t m_upCount = 0;
    uint64_t m_downCount = 0;
    Stats m_stats;
    bool m_handling = false; // frames that the vehicle sends while handling are queued
    std::vector<QByteArray> m_pendingInput;

    std::vector<Parameter> m_parameters;
    QHash<QString, int> m_parameterIndex;
    std::deque<int> m_paramQueue;
    sv::TimerHandle m_paramTimer;
    double m_paramCredit = 0; // values the stream may send on its next tick
    // Single reads waiting for their answer: by index, or by name when the index is -1.
    struct PendingRead {
        int index;
        QString name;
        int64_t dueMs; // no sooner than this
    };
    std::deque<PendingRead> m_readQueue;
    sv::TimerHandle m_readTimer;
    double m_nextReadMs = 0; // the rate lets the next answer leave from this time on
    int m_paramValuesSent = 0;
    QHash<QString, int> m_paramDrops; // sends lost so far per name
    QHash<int, int> m_itemDropsDown;  // per seq
    QHash<int, int> m_itemDropsUp;

    std::vector<MissionItem> m_mission;
    int m_currentSeq = 0;
    int m_parameterStores = 0;
    // Upload in progress.
    bool m_uploading = false;
    int m_uploadCount = 0;
    int m_uploadNext = 0;
    int m_uploadRetries = 0;
    std::vector<MissionItem> m_uploadItems;
    sv::TimerHandle m_uploadTimer;
    bool m_lastUploadAccepted = false;

    sv::TimerHandle m_telemetryTimer;
    int m_tick = 0;
    sv::TimerHandle m_statusTextTimer;
    size_t m_statusTextNext = 0;
    uint32_t m_customMode = 5; // FBWA
    bool m_armed = false;
    int64_t m_startMs = 0;
    std::unique_ptr<CompassCalibration> m_compassCalibration;
    std::unique_ptr<SensorCalibration> m_sensorCalibration;
};

} // namespace sim
