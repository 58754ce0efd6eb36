/*
 * Builds a synthetic MAVLink byte stream for benchmarks, from simulated flight values that change
 * with time. Nested loops walk through the seconds and their ten ticks, fill in the messages due
 * and pass each to one local lambda, which encodes it, appends it and adds noise. The output
 * buffer, random generator, sequence number and byte totals are shared by all messages, so adding
 * or reordering a message also changes the bytes that follow it.
 */
#pragma once

#include "mavlink/messages.h"
#include "mavlink/serializer.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

// A recorded-style MAVLink stream of a plane in flight, as an ArduPilot flight controller sends it
// over a telemetry radio: per second one HEARTBEAT, ten ATTITUDE, five GLOBAL_POSITION_INT, four
// VFR_HUD, two SYS_STATUS and two RC_CHANNELS, a burst of PARAM_VALUE every tenth second, with
// about 2 % of the bytes line noise between frames. MAVLink 2 frames with truncated payloads.
inline std::vector<uint8_t> recordedTelemetryStream(int seconds, double garbageShare = 0.02) {
    std::vector<uint8_t> out;
    // The fixed seed makes repeated runs of one build produce the same stream, so their timings
    // can be compared.
    std::mt19937 rng(2024);
    std::uniform_real_distribution<double> unit(0, 1);
    // Counts frames across all message types and wraps from 255 to 0.
    uint8_t seq = 0;
    size_t frameBytes = 0, garbageBytes = 0;

    auto emit = [&](const auto &message) {
        const auto f = mavlink::encodeV2(message, {seq++, 1, 1});
        // The first f.size bytes of the buffer are the encoded frame; the rest must not reach the
        // stream.
        out.insert(out.end(), f.bytes.begin(), f.bytes.begin() + std::ptrdiff_t(f.size));
        frameBytes += f.size;
        // Noise after this frame keeps the garbage at the wanted share of the whole stream.
        while (double(garbageBytes) < garbageShare * double(frameBytes + garbageBytes) - 1) {
            // Noise comes in runs of 1 to 8 bytes, always between whole frames. With a share of
            // 0.02 the first run waits until more than 50 frame bytes are out, since 0.02 * 50 - 1
            // is 0. The share must stay below 1: at 1 the limit grows as fast as the garbage and
            // the loop would not end.
            const size_t n = 1 + rng() % 8;
            for (size_t i = 0; i < n; ++i) {
                const uint8_t b = static_cast<uint8_t>(rng());
                out.push_back(b);
            }
            garbageBytes += n;
        }
    };

    // Runs on across the bursts, so each continues the list: 0 to 59 in second 0, 60 to 119 in
    // second 10. In 120 seconds that makes 720 different parameters.
    int param = 0;
    for (int s = 0; s < seconds; ++s) {
        for (int tick = 0; tick < 10; ++tick) {
            // Seconds since the start in steps of 0.1: second 2, tick 5 gives 2.5, sent as 2500
            // ms.
            const double t = s + tick / 10.0;
            mavlink::Attitude att;
            att.time_boot_ms = uint32_t(t * 1000);
            att.roll = float(0.3 * std::sin(t / 7));
            att.pitch = float(0.1 * std::cos(t / 5));
            att.yaw = float(std::fmod(t / 20, 6.28));
            att.rollspeed = float(unit(rng) * 0.01);
            emit(att);
            if (tick % 2 == 0) {
                mavlink::GlobalPositionInt pos;
                pos.time_boot_ms = att.time_boot_ms;
                // MAVLink carries positions as degrees times 1e7 and altitudes in millimetres, so
                // this starts at 47.3977419 degrees and the altitude swings around 488 m, as in
                // VFR_HUD below.
                pos.lat = int32_t(473977419 + t * 150);
                pos.lon = int32_t(85455938 + t * 90);
                pos.alt = int32_t(488000 + 100 * std::sin(t));
                pos.relative_alt = int32_t(80000 + 100 * std::sin(t));
                pos.vx = 1500;
                pos.vy = 900;
                pos.hdg = uint16_t(int(t * 100) % 36000);
                emit(pos);
            }
            // Ticks 2, 4, 7 and 9.
            if (tick % 5 == 2 || tick % 5 == 4) {
                mavlink::VfrHud hud;
                hud.airspeed = float(18 + unit(rng));
                hud.groundspeed = float(17 + unit(rng));
                hud.heading = int16_t(int(t * 3) % 360);
                hud.throttle = uint16_t(55 + int(t) % 10);
                hud.alt = float(488 + std::sin(t));
                hud.climb = float(0.2 * std::cos(t));
                emit(hud);
            }
            if (tick % 5 == 0) {
                mavlink::SysStatus st;
                st.onboard_control_sensors_present = 0x0020FC2F;
                st.onboard_control_sensors_enabled = 0x0020FC2F;
                st.onboard_control_sensors_health = 0x0020FC2F;
                st.load = uint16_t(300 + rng() % 50);
                st.voltage_battery = uint16_t(16400 - s);
                st.current_battery = int16_t(1200 + rng() % 100);
                // Integer division takes off one percent every 20 seconds: 90 at the start, 85 in
                // second 119.
                st.battery_remaining = int8_t(90 - s / 20);
                emit(st);

                mavlink::RcChannels rc;
                rc.time_boot_ms = att.time_boot_ms;
                rc.chancount = 16;
                for (uint16_t *c : {&rc.chan1_raw, &rc.chan2_raw, &rc.chan3_raw, &rc.chan4_raw, &rc.chan5_raw,
                                    &rc.chan6_raw, &rc.chan7_raw, &rc.chan8_raw})
                    *c = uint16_t(1500 + rng() % 20);
                rc.rssi = 200;
                emit(rc);
            }
        }
        mavlink::Heartbeat hb;
        hb.type = 1;
        hb.autopilot = 3;
        hb.base_mode = 0x81 | 0x10 | 0x08;
        hb.custom_mode = 5;
        hb.system_status = 4;
        hb.mavlink_version = 3;
        emit(hb);

        if (s % 10 == 0) {
            for (int i = 0; i < 60; ++i, ++param) {
                mavlink::ParamValue pv;
                char name[17];
                std::snprintf(name, sizeof name, "BENCH_PARAM_%d", param % 1000);
                // The modulo limits the name to 15 characters, as in BENCH_PARAM_999, which fits
                // the 16-byte id field. The terminator is not copied.
                std::memcpy(pv.param_id.data(), name, std::strlen(name));
                pv.param_value = float(param) * 0.5f;
                pv.param_type = 9;
                pv.param_count = 1000;
                pv.param_index = uint16_t(param % 1000);
                emit(pv);
            }
        }
    }
    return out;
}
