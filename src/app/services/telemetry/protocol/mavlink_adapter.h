#pragma once

#include "mavlink_command_sender.h"
#include "protocol_adapter.h"

#include <QGeoCoordinate>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>

class MavlinkMissionProtocol;
class MavlinkParameterProtocol;
struct Waypoint;

namespace mavlink {
class Dialect;
class Parser;
struct Frame;
struct Heartbeat;
struct SysStatus;
struct ParamRequestRead;
struct ParamValue;
struct GpsRawInt;
struct Attitude;
struct GlobalPositionInt;
struct RcChannelsRaw;
struct MissionItem;
struct MissionRequest;
struct MissionCurrent;
struct MissionCount;
struct MissionAck;
struct MissionRequestInt;
struct RcChannels;
struct MissionItemInt;
struct VfrHud;
struct CommandLong;
struct CommandAck;
struct RadioStatus;
struct BatteryStatus;
struct AutopilotVersion;
struct MagCalProgress;
struct MagCalReport;
struct WindCov;
struct Vibration;
struct HomePosition;
struct ExtendedSysState;
struct Statustext;
} // namespace mavlink

// The adapter of flight controllers that speak MAVLink (ArduPilot dialect). Received bytes go
// through the MAVLink frame parser; frames from the vehicle's autopilot component (component 1)
// set the target system of everything this adapter sends and are dispatched by message id to a
// handler that writes the record. Frames of other components (gimbals, cameras, other ground
// stations) are ignored. Commands go out through the adapter's own MavlinkCommandSender, to the
// adapter's link.
class MavlinkAdapter : public ProtocolAdapter {
public:
    static constexpr int64_t kHomeRequestIntervalMs = 5000;

    explicit MavlinkAdapter(TelemetryWriter &writer, LinkSender link = {});
    ~MavlinkAdapter() override;

    QString protocolName() const override { return QStringLiteral("mavlink"); }

    // Builds the parser and the handler table; sends nothing. A second call fails.
    QFuture<void> init() override;
    // Frames decoded from the block are handled before this returns, in stream order. Never fails.
    void handleRawData(const QByteArray &bytes) override;
    void handleRawData(const uint8_t *data, size_t size);
    void dispose() override;
    std::optional<double> batteryVoltage() const override { return m_batteryVoltage; }

    void prepareMissionUpload(const std::vector<Waypoint> &waypoints) override;
    // MAVLink carries every operation.
    bool supports(Operation) const override { return true; }

    // The vehicle's system id every command addresses (see MavlinkCommandSender).
    int targetSystemId() const { return m_commands.targetSystemId(); }
    const MavlinkCommandSender &commands() const { return m_commands; }

    // Telemetry state kept between messages (none until the message that sets it arrives).
    std::optional<double> batteryCurrent() const { return m_batteryCurrent; }
    std::optional<int> batteryRemaining() const { return m_batteryRemaining; }
    const std::optional<QString> &lastFlightMode() const { return m_lastFlightMode; }
    const std::optional<QString> &landedStateName() const { return m_landedStateName; }
    std::optional<double> lastCourseOverGround() const { return m_lastCourseOverGround; }
    std::optional<int> lastRemainingTime() const { return m_lastRemainingTime; }
    const QVariantMap &healthFlags() const { return m_healthFlags; }
    MavlinkParameterProtocol &parameterProtocol() { return *m_parameters; }
    MavlinkMissionProtocol &missionProtocol() { return *m_missions; }
    // How long a parameter store waits for the vehicle's COMMAND_ACK.
    static constexpr int kStoreAckTimeoutMs = 3000;

    // Frames the parser dropped (bad checksum, unknown id, ...), for diagnostics; 0 before init.
    uint64_t droppedFrames() const;

protected:
    QFuture<void> doRequestParameters(const ProgressCallback &onProgress) override;
    QFuture<void> doRequestParameter(const QString &name) override;
    QFuture<void> doSetParameter(const QString &name, double value) override;
    // Flies to the coordinate at the record's current altitude above home.
    QFuture<void> doGoLocation(const QGeoCoordinate &coordinate) override;
    QFuture<void> doRebootAutopilot() override;
    QFuture<void> doRequestAutopilotVersion() override;
    // MISSION_REQUEST_LIST, asked again while the vehicle does not answer.
    QFuture<void> doRequestMissionList() override;
    QFuture<bool> doUploadMission() override;
    QFuture<void> doStartMagCalibration() override;
    QFuture<void> doAcceptMagCalibration() override;
    QFuture<void> doCancelMagCalibration() override;
    QFuture<void> doStartAccelerometerCalibration() override;
    QFuture<void> doSendAccelCalPosition(int position) override;
    QFuture<void> doStartAirspeedCalibration() override;
    QFuture<void> doStartBoardLevelCalibration() override;
    // A name without a mode number is not sent.
    QFuture<void> doSetFlightMode(const QString &name) override;
    QFuture<void> doSetArmed(bool armed) override;
    QFuture<void> doSendSetMessageInvertCommand() override;
    // Completes on the vehicle's accepted COMMAND_ACK; fails on any other result, or when no
    // answer came within kStoreAckTimeoutMs.
    QFuture<void> doStoreParameters() override;

private:
    using Handler = void (MavlinkAdapter::*)(const mavlink::Frame &frame);
    template <typename M, void (MavlinkAdapter::*H)(const M &)>
    void dispatch(const mavlink::Frame &frame);
    template <typename M, void (MavlinkAdapter::*H)(const M &)>
    void addHandler();
    void buildHandlerTable();

    // Frame intake: component filter, target system, handler lookup; handler errors stop here.
    void handleMavlinkMessage(const mavlink::Frame &frame);

    void handleHeartbeat(const mavlink::Heartbeat &m);
    void handleSysStatus(const mavlink::SysStatus &m);
    void handleGpsRawInt(const mavlink::GpsRawInt &m);
    void handleAttitude(const mavlink::Attitude &m);
    void handleGlobalPositionInt(const mavlink::GlobalPositionInt &m);
    void handleRcChannelsRaw(const mavlink::RcChannelsRaw &m);
    void handleRcChannels(const mavlink::RcChannels &m);
    void handleVfrHud(const mavlink::VfrHud &m);
    void handleCommandLong(const mavlink::CommandLong &m);
    void handleCommandAck(const mavlink::CommandAck &m);
    void handleRadioStatus(const mavlink::RadioStatus &m);
    void handleBatteryStatus(const mavlink::BatteryStatus &m);
    void handleAutopilotVersion(const mavlink::AutopilotVersion &m);
    void handleMagCalProgress(const mavlink::MagCalProgress &m);
    void handleMagCalReport(const mavlink::MagCalReport &m);
    void handleWindCov(const mavlink::WindCov &m);
    void handleVibration(const mavlink::Vibration &m);
    void handleHomePosition(const mavlink::HomePosition &m);
    // Distance from the vehicle's home to its position, once both are known.
    void updateDistanceToHome();
    // With a 3D fix and no home yet: asks for HOME_POSITION, at most every kHomeRequestIntervalMs.
    void askForHomeIfUnknown();
    void handleExtendedSysState(const mavlink::ExtendedSysState &m);
    void handleStatustext(const mavlink::Statustext &m);
    template <typename M>
    void ignore(const M &) {}

    // Parameter protocol and mission transfer: handed on to their own classes.
    void handleParamValue(const mavlink::ParamValue &m);
    void handleParamRequestRead(const mavlink::ParamRequestRead &m);
    static bool addressedToUs(uint8_t targetSystem);
    void handleMissionCount(const mavlink::MissionCount &m);
    void handleMissionItemInt(const mavlink::MissionItemInt &m);
    void handleMissionItem(const mavlink::MissionItem &m);
    void handleMissionRequestInt(const mavlink::MissionRequestInt &m);
    void handleMissionRequest(const mavlink::MissionRequest &m);
    void handleMissionAck(const mavlink::MissionAck &m);
    void handleMissionCurrent(const mavlink::MissionCurrent &m);

    const mavlink::Dialect *m_dialect = nullptr;
    std::unique_ptr<mavlink::Parser> m_parser;
    std::unordered_map<uint32_t, Handler> m_messageHandlers;

    std::optional<double> m_batteryVoltage;
    std::optional<double> m_batteryCurrent;
    std::optional<int> m_batteryRemaining;
    std::optional<QString> m_lastFlightMode;
    std::optional<QString> m_landedStateName;
    std::optional<double> m_lastCourseOverGround;
    std::optional<int> m_lastRemainingTime;
    // The vehicle's home from HOME_POSITION, once it sent one, and when it was last asked for.
    std::optional<QGeoCoordinate> m_home;
    std::optional<int64_t> m_lastHomeRequestMs;
    QVariantMap m_healthFlags;

    MavlinkCommandSender m_commands;
    std::unique_ptr<MavlinkParameterProtocol> m_parameters;
    std::unique_ptr<MavlinkMissionProtocol> m_missions;
};
