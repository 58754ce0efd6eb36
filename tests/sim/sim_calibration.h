#pragma once

// The simulated vehicle's sensor calibrations and radio input, answering as an ArduPilot vehicle
// does: MAV_CMD_PREFLIGHT_CALIBRATION starts the six-position accelerometer calibration (the
// vehicle asks for each position with COMMAND_LONG ACCELCAL_VEHICLE_POS and ends with
// "Calibration successful"), the board-level trim ("Trim OK: roll=.. pitch=.. yaw=.." and an
// accepted COMMAND_ACK) or the airspeed offset calibration; MAV_CMD_PREFLIGHT_REBOOT_SHUTDOWN is
// counted. Radio input is sent as RC_CHANNELS with the telemetry while a test sets sticks.

#include "reactive/scheduler.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <vector>

namespace mavlink {
struct CommandLong;
}

namespace sim {

class Vehicle;

class SensorCalibration {
public:
    static constexpr uint16_t kPreflightCalibration = 241;
    static constexpr uint16_t kReboot = 246;
    static constexpr uint16_t kAccelVehiclePos = 42429;
    static constexpr int kPositionSuccess = 16777215; // ACCELCAL_VEHICLE_POS_SUCCESS
    static constexpr int kPositionFailed = 16777216;  // ACCELCAL_VEHICLE_POS_FAILED
    static bool handles(uint16_t command) {
        return command == kPreflightCalibration || command == kReboot || command == kAccelVehiclePos;
    }

    explicit SensorCalibration(Vehicle &vehicle) : m_vehicle(vehicle) {}

    // Answers one of the commands; returns the MAV_RESULT for its COMMAND_ACK.
    uint8_t command(const mavlink::CommandLong &m);

    // Radio input (microseconds, up to 18 channels); empty sends no RC_CHANNELS.
    void setRcInput(std::vector<uint16_t> channels) { m_rc = std::move(channels); }
    // The first `channels` sticks sweep from 1000 to 2000 and back every 2 s (phase-shifted per
    // channel); the others rest at 1500, the throttle (channel 3) too when not sweeping.
    void setRcSweep(int channels) { m_sweep = channels; }
    // Called with every telemetry tick.
    void sendRcChannels(uint32_t bootMs);

    bool accelRunning() const { return m_accelPosition > 0; }
    // Positions the ground confirmed in the current or last run, in order.
    const std::vector<int> &confirmedPositions() const { return m_confirmed; }
    int levelRuns() const { return m_levelRuns; }
    int airspeedRuns() const { return m_airspeedRuns; }
    int reboots() const { return m_reboots; }

private:
    void statusText(const QString &text, uint8_t severity = 6);
    void askPosition(int position);
    void sendPosition(int position);

    Vehicle &m_vehicle;
    std::vector<uint16_t> m_rc;
    int m_sweep = 0;
    int m_accelPosition = 0; // the position asked for; 0 when no run
    std::vector<int> m_confirmed;
    int m_levelRuns = 0, m_airspeedRuns = 0, m_reboots = 0;
    sv::TimerHandle m_timer;
    QObject m_context;
};

} // namespace sim
