#pragma once

#include "mavlink/serializer.h"

#include <QByteArray>
#include <QGeoCoordinate>
#include <QString>

#include <array>
#include <exception>
#include <functional>

struct Waypoint;
namespace mavlink {
struct CommandLong;
}

// Builders and senders of every MAVLink message the system sends. Each builder fills one message
// record, wraps it in a MAVLink 2 frame with the fixed ground-station header (sequence 0, system
// 255, component 0, unsigned, payload at full length) and hands the bytes to the frame sink.
// Messages with target fields address targetSystemId(), component 0.
//
// The frame sink is the current transport's send function, set by the connection service; with no
// sink a frame is dropped silently.
class MavlinkCommandUtil {
public:
    MavlinkCommandUtil() = delete;

    static constexpr uint8_t kSystemId = 255;
    static constexpr uint8_t kComponentId = 0;
    static constexpr uint8_t kTargetComponent = 0;

    using FrameSink = std::function<void(const QByteArray &frame)>;
    // owner: who installed it; clearFrameSink(owner) removes it only while it is still theirs.
    static void setFrameSink(FrameSink sink, const void *owner = nullptr);
    static void clearFrameSink(const void *owner);
    static bool hasFrameSink();

    // The system id of the vehicle, taken from the last frame accepted from its autopilot
    // component; 1 until the first such frame. Never reset.
    static int targetSystemId();
    static void setTargetSystemId(int systemId);

    // A COMMAND_LONG record addressed to the target system, component 0.
    static mavlink::CommandLong commandLong(int command, const std::array<double, 7> &params, int confirmation = 0);

    // COMMAND_LONG with param5..7 and confirmation 0. Failures are logged, not passed on.
    static void sendCommand(int command, double param1, double param2, double param3 = 0, double param4 = 0);
    // MAV_CMD_DO_SET_MODE with the custom mode. A negative number (a mode name the table lacks) is
    // never sent: it is logged and dropped.
    static void setMode(int modeNumber);
    // MAV_CMD_COMPONENT_ARM_DISARM without the force value: the flight controller's own arming
    // checks decide, and a flying aircraft is not disarmed by this command.
    static void setArmed(bool armed);
    // Asks for ATTITUDE every 100 ms (MAV_CMD_SET_MESSAGE_INTERVAL).
    static void sendSetMessageInvertCommand();
    // Asks for AUTOPILOT_VERSION (MAV_CMD_REQUEST_MESSAGE). Failures are logged.
    static void requestAutopilotVersion();
    // Asks for HOME_POSITION (MAV_CMD_REQUEST_MESSAGE). Failures are logged.
    static void requestHomePosition();
    // Reboots the autopilot, leaves the companion computer alone. Failures are logged and thrown.
    static void rebootAutopilot();
    // MAV_CMD_DO_REPOSITION in guided mode at `altitude` metres above home.
    static void goLocation(const QGeoCoordinate &coordinate, double altitude);
    // COMMAND_INT; x and y are degrees times 10^7, truncated toward zero. Failures are logged.
    static void sendCommandInt(int command, int frame, double param1, double param2, double param3, double param4,
                               const QGeoCoordinate &coordinate, double z);

    // Parameter protocol. Failures (also a name longer than 16 characters) are logged.
    static void requestParameterList();
    static void requestParameter(const QString &name);
    static void setParameter(const QString &name, int type, double value);

    // Mission protocol. Failures of all but sendMissionAck go to the caller.
    static void requestMissionList();
    static void requestMissionItem(int seq, int missionType);
    static void sendMissionAck();
    static void sendMissionCount(int count);
    // MISSION_ITEM with latitude and longitude in degrees (32-bit floats: up to 0.6 m off at
    // longitude 149; kept for completeness, the upload answers with MISSION_ITEM_INT).
    // Both item messages carry the requested seq and the item's own frame.
    static void sendMissionItem(const Waypoint &waypoint, int seq);
    // MISSION_ITEM_INT with degrees times 10^7, rounded to the nearest.
    static void sendMissionItemInt(const Waypoint &waypoint, int seq);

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

    // Hands a frame to the sink (dropped when none is set).
    static void sendFrame(const QByteArray &frame);
    template <typename M>
    static void send(const M &message) {
        sendFrame(createMavlinkFrame(message));
    }

private:
    static void logFailure(const char *prefix, const std::exception &e);
};
