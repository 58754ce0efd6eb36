#pragma once

#include "services/telemetry/protocol/link_sender.h"

#include "mavlink/serializer.h"

#include <QByteArray>
#include <QGeoCoordinate>
#include <QString>

#include <array>
#include <cstdint>
#include <exception>

struct Waypoint;
namespace mavlink {
struct CommandLong;
}

// The preflight calibrations started with MAV_CMD_PREFLIGHT_CALIBRATION, each with its seven
// command parameters.
enum class CalibrationType { accelerometer, boardLevel };

struct CalibrationParams {
    std::array<double, 7> params{}; // param1 .. param7
};
CalibrationParams calibrationParams(CalibrationType type);

// Builders and senders of every MAVLink message one MavlinkAdapter sends. Each builder fills one
// message record, wraps it in a MAVLink 2 frame with the fixed ground-station header (sequence 0,
// system 255, component 0, unsigned, payload at full length) and hands the bytes to the adapter's
// link. Messages with target fields address targetSystemId(), component 0.
//
// A frame the link refuses is a failure of the step that built it: the builders that "log"
// write it to the debug log and return, the others pass it on.
class MavlinkCommandSender {
public:
    static constexpr uint8_t kSystemId = 255;
    static constexpr uint8_t kComponentId = 0;
    static constexpr uint8_t kTargetComponent = 0;

    explicit MavlinkCommandSender(LinkSender link = {}) : m_link(std::move(link)) {}

    const LinkSender &link() const { return m_link; }

    // The system id of the vehicle, taken by the adapter from the last frame accepted from its
    // autopilot component; 1 until the first such frame. Never reset.
    int targetSystemId() const { return m_targetSystemId; }
    void setTargetSystemId(int systemId) { m_targetSystemId = systemId; }

    // A COMMAND_LONG record addressed to the target system, component 0.
    mavlink::CommandLong commandLong(int command, const std::array<double, 7> &params, int confirmation = 0) const;

    // COMMAND_LONG with param5..7 and confirmation 0. Failures are logged, not passed on.
    void sendCommand(int command, double param1, double param2, double param3 = 0, double param4 = 0) const;
    // MAV_CMD_DO_SET_MODE with the custom mode. A negative number (a mode name the table lacks) is
    // never sent: it is logged and dropped.
    void setMode(int modeNumber) const;
    // MAV_CMD_COMPONENT_ARM_DISARM without the force value: the flight controller's own arming
    // checks decide, and a flying aircraft is not disarmed by this command.
    void setArmed(bool armed) const;
    // Asks for ATTITUDE every 100 ms (MAV_CMD_SET_MESSAGE_INTERVAL).
    void sendSetMessageInvertCommand() const;
    // Asks for AUTOPILOT_VERSION (MAV_CMD_REQUEST_MESSAGE). Failures are logged.
    void requestAutopilotVersion() const;
    // Asks for HOME_POSITION (MAV_CMD_REQUEST_MESSAGE). Failures are logged.
    void requestHomePosition() const;
    // MAV_CMD_PREFLIGHT_STORAGE: parameters to permanent storage (param1 1), mission storage
    // untouched. Failures are logged and thrown.
    void storeParameters() const;
    // Reboots the autopilot, leaves the companion computer alone. Failures are logged and thrown.
    void rebootAutopilot() const;
    // MAV_CMD_DO_REPOSITION in guided mode at `altitude` metres above home.
    void goLocation(const QGeoCoordinate &coordinate, double altitude) const;
    // COMMAND_INT; x and y are degrees times 10^7, rounded to the nearest. Failures are logged.
    void sendCommandInt(int command, int frame, double param1, double param2, double param3, double param4,
                        const QGeoCoordinate &coordinate, double z) const;

    // Parameter protocol. Failures (also a name longer than 16 characters) are logged.
    void requestParameterList() const;
    void requestParameter(const QString &name) const;
    void setParameter(const QString &name, int type, double value) const;

    // Mission protocol. Failures of all but sendMissionAck go to the caller.
    void requestMissionList() const;
    void requestMissionItem(int seq, int missionType) const;
    void sendMissionAck() const;
    void sendMissionCount(int count) const;
    // MISSION_ITEM with latitude and longitude in degrees (32-bit floats: up to 0.6 m off at
    // longitude 149; kept for completeness, the upload answers with MISSION_ITEM_INT).
    // Both item messages carry the requested seq and the item's own frame.
    void sendMissionItem(const Waypoint &waypoint, int seq) const;
    // MISSION_ITEM_INT with degrees times 10^7, rounded to the nearest.
    void sendMissionItemInt(const Waypoint &waypoint, int seq) const;

    // Calibration commands (COMMAND_LONG with param4, param6 and param7 0). Each returns once the
    // frame is handed over; a failure is logged and thrown to the caller.
    void sendCalibrationCommand(int command, double param1, double param2 = 0, double param3 = 0, double param5 = 0,
                                int confirmation = 0) const;
    // Sends only param5 of the calibration type.
    void startCalibration(CalibrationType type) const;
    void startMagCalibration() const;
    void acceptMagCalibration() const;
    void cancelMagCalibration() const;
    void startAirspeedCalibration() const;
    void sendAccelCalPosition(int position) const;

    template <typename M>
    static QByteArray createMavlinkFrame(const M &message) {
        const mavlink::EncodedFrame frame =
            mavlink::encodeV2(message, {0, kSystemId, kComponentId}, mavlink::PayloadLength::Full);
        return QByteArray(reinterpret_cast<const char *>(frame.bytes.data()), qsizetype(frame.size));
    }

    // Runs one build-and-send step; a failure is written to the debug log as prefix + error text
    // and, when `rethrow`, passed on to the caller.
    template <typename F>
    static void runLogged(const char *prefix, bool rethrow, F &&step) {
        try {
            step();
        } catch (const std::exception &e) {
            logFailure(prefix, e);
            if (rethrow)
                throw;
        }
    }

    // Hands a frame to the link; a refused frame throws std::runtime_error with the link's reason.
    void sendFrame(const QByteArray &frame) const;
    template <typename M>
    void send(const M &message) const {
        sendFrame(createMavlinkFrame(message));
    }

    // Fills the target fields of a message addressed to the vehicle.
    template <typename M>
    void address(M &message) const {
        message.target_system = target();
        message.target_component = kTargetComponent;
    }

private:
    static void logFailure(const char *prefix, const std::exception &e);
    uint8_t target() const { return static_cast<uint8_t>(m_targetSystemId); }

    LinkSender m_link;
    int m_targetSystemId = 1;
};
