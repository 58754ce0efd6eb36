/*
 * Plays the vehicle's side of the sensor calibrations as a small state machine driven by commands
 * and one scheduler timer. m_accelPosition holds its state: positive while a position is asked
 * for, negative while that position is sampled, 0 when idle. Each confirmed position leads after a
 * short delay to the next request, and the sixth ends the run. Radio input is separate and goes
 * out with each call of sendRcChannels.
 */
#include "sim_calibration.h"

#include "sim_vehicle.h"

#include "mavlink/messages.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sim {

namespace {
// Positions count from 1 to 6 and index this table directly, so entry 0 is only a filler.
const char *const kPositionNames[] = {"",          "level",   "on its LEFT side", "on its RIGHT side",
                                      "nose DOWN", "nose UP", "on its BACK"};
constexpr int64_t kSampleMs = 300;
} // namespace

uint8_t SensorCalibration::command(const mavlink::CommandLong &m) {
    switch (m.command) {
        case kPreflightCalibration:
            if (int(m.param5) == 1) { // accelerometer
                m_confirmed.clear();
                m_accelPosition = 0;
                askPosition(1);
                return 0;
            }
            if (int(m.param5) == 2) { // board level: trim taken at once, then accepted
                ++m_levelRuns;
                statusText(QStringLiteral("Trim OK: roll=0.45 pitch=-1.20 yaw=0.00"));
                return 0;
            }
            if (int(m.param3) == 1) { // airspeed offset
                ++m_airspeedRuns;
                m_timer.cancel();
                // The answer to the command goes back at once and the result text follows a second
                // later; a repeated request restarts that second.
                m_timer = sv::Scheduler::current().singleShot(
                    1000, &m_context, [this] { statusText(QStringLiteral("Airspeed 1 calibrated")); });
                return 0;
            }
            return 3; // MAV_RESULT_UNSUPPORTED
        case kAccelVehiclePos: {
            const int position = int(m.param1);
            // Only the position being asked for is accepted. After 2 is confirmed the state is -2,
            // so a second confirmation of 2 fails until position 3 is asked for 300 ms later.
            if (m_accelPosition == 0 || position != m_accelPosition)
                return 4; // MAV_RESULT_FAILED
            m_confirmed.push_back(position);
            m_accelPosition = -position; // sampling
            m_timer.cancel();
            m_timer = sv::Scheduler::current().singleShot(kSampleMs, &m_context, [this, position] {
                if (position < 6) {
                    askPosition(position + 1);
                    return;
                }
                m_accelPosition = 0;
                statusText(QStringLiteral("Calibration successful"));
                sendPosition(kPositionSuccess);
            });
            return 0;
        }
        case kReboot:
            if (int(m.param1) == 1)
                ++m_reboots;
            return 0;
        default: return 3;
    }
}

void SensorCalibration::askPosition(int position) {
    m_accelPosition = position;
    statusText(QStringLiteral("Place vehicle %1 and press any key.").arg(QLatin1String(kPositionNames[position])));
    sendPosition(position);
}

void SensorCalibration::sendPosition(int position) {
    mavlink::CommandLong c;
    c.command = kAccelVehiclePos;
    c.param1 = float(position);
    m_vehicle.send(c);
}

void SensorCalibration::statusText(const QString &text, uint8_t severity) { m_vehicle.sendStatusText(text, severity); }

void SensorCalibration::sendRcChannels(uint32_t bootMs) {
    // A sweep rebuilds m_rc on every call and so replaces whatever setRcInput stored.
    if (m_sweep > 0) {
        m_rc.assign(8, 1500);
        const double t = double(bootMs) / 1000.0;
        // One sine period lasts 2 s: channel 1 is at 1500 at 0 s, 2000 at 0.5 s and 1000 at 1.5 s.
        // Each further channel runs 0.7 rad ahead of the one before.
        for (int i = 0; i < std::min(m_sweep, 8); ++i)
            m_rc[size_t(i)] = uint16_t(std::lround(1500 + 500 * std::sin(t * 3.14159265358979 + i * 0.7)));
    }
    if (m_rc.empty())
        return;
    mavlink::RcChannels r;
    r.time_boot_ms = bootMs;
    r.chancount = uint8_t(std::min<size_t>(m_rc.size(), 18));
    uint16_t *channel[] = {&r.chan1_raw,  &r.chan2_raw,  &r.chan3_raw,  &r.chan4_raw,  &r.chan5_raw,  &r.chan6_raw,
                           &r.chan7_raw,  &r.chan8_raw,  &r.chan9_raw,  &r.chan10_raw, &r.chan11_raw, &r.chan12_raw,
                           &r.chan13_raw, &r.chan14_raw, &r.chan15_raw, &r.chan16_raw, &r.chan17_raw, &r.chan18_raw};
    for (size_t i = 0; i < 18; ++i)
        *channel[i] = i < m_rc.size() ? m_rc[i] : 65535; // unused channels: UINT16_MAX
    r.rssi = 255;
    m_vehicle.send(r);
}

} // namespace sim
