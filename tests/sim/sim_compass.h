#pragma once

// The simulated vehicle's compasses: the values of a realistic two-compass setup (an external
// QMC5883L on I2C and an internal AK09916, the other slots empty) and the onboard compass calibration that
// answers MAV_CMD_DO_START_MAG_CAL, _ACCEPT_MAG_CAL and _CANCEL_MAG_CAL with MAG_CAL_PROGRESS
// and MAG_CAL_REPORT, the way an ArduPilot vehicle does.

#include "reactive/scheduler.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <vector>

namespace mavlink {
struct CommandLong;
}

namespace sim {

struct Parameter;
class Vehicle;

// Gives the list's COMPASS_* entries the simulated compasses' values; names, order and types stay
// the list's, and names the list lacks are not added.
void useSimulatedCompassValues(std::vector<Parameter> &parameters);

class CompassCalibration {
public:
    static constexpr uint16_t kStart = 42424;
    static constexpr uint16_t kAccept = 42425;
    static constexpr uint16_t kCancel = 42426;
    static bool handles(uint16_t command) { return command == kStart || command == kAccept || command == kCancel; }

    explicit CompassCalibration(Vehicle &vehicle) : m_vehicle(vehicle) {}

    // Answers one of the three commands; returns the MAV_RESULT.
    uint8_t command(const mavlink::CommandLong &m);

    // How long both steps of a run take (both compasses run side by side).
    void setRunMs(int64_t ms) { m_runMs = ms; }
    // The next run fails (MAG_CAL_FAILED report) instead of succeeding.
    void failNextRun() { m_failNext = true; }
    bool running() const { return m_running; }
    int starts() const { return m_starts; }
    int accepts() const { return m_accepts; }
    int cancels() const { return m_cancels; }

private:
    static constexpr int kCompasses = 2;
    static constexpr int64_t kTickMs = 100;
    void tick();
    void finish();

    Vehicle &m_vehicle;
    int64_t m_runMs = 6000;
    bool m_failNext = false;
    bool m_running = false;
    bool m_autosave = false;
    bool m_failing = false;
    bool m_reported = false;
    int64_t m_elapsedMs = 0;
    int m_starts = 0, m_accepts = 0, m_cancels = 0;
    std::array<std::array<float, 3>, kCompasses> m_offsets{};
    sv::TimerHandle m_timer;
    QObject m_context;
};

} // namespace sim
