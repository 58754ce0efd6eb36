/*
 * Supplies the parameter values of the simulated compasses and plays their onboard calibration. A
 * start command resets the run and begins a periodic tick, each tick sends progress for both
 * compasses, and the last one sends the reports. Only after a successful report does an accept
 * command write the offsets to the vehicle's parameters; cancelling or starting again discards the
 * result.
 */
#include "sim_compass.h"

#include "sim_vehicle.h"

#include "mavlink/messages.h"

#include <QHash>

#include <cmath>

namespace sim {

namespace {

// An ArduPilot compass device id: device type, address, bus number, bus type.
constexpr float deviceId(int devType, int address, int bus, int busType) {
    // The fields share one integer: 13 << 16, 0x0D << 8, 1 << 3 and 1 give 855305 for the external
    // compass. Values below 2^24 such as this one are exact in a float, so no bits are lost when
    // the id travels as a parameter.
    return float((devType << 16) | (address << 8) | (bus << 3) | busType);
}
constexpr float kExternalId = deviceId(13, 0x0D, 1, 1); // QMC5883L on I2C bus 1
constexpr float kInternalId = deviceId(9, 0x0C, 0, 1);  // AK09916 on I2C bus 0

std::vector<Parameter> compassParameters() {
    std::vector<Parameter> p;
    const auto f = [&](const char *name, float value) { p.push_back({QString::fromLatin1(name), value, 9}); };
    const auto i = [&](const char *name, float value) { p.push_back({QString::fromLatin1(name), value, 2}); };
    const auto b = [&](const char *name, float value) { p.push_back({QString::fromLatin1(name), value, 1}); };
    f("COMPASS_OFS_X", 43.4f);
    f("COMPASS_OFS_Y", 110.4f);
    f("COMPASS_OFS_Z", -140.1f);
    f("COMPASS_DEC", 0.0f);
    b("COMPASS_LEARN", 0);
    b("COMPASS_USE", 1);
    b("COMPASS_AUTODEC", 1);
    b("COMPASS_MOTCT", 0);
    f("COMPASS_MOT_X", 0);
    f("COMPASS_MOT_Y", 0);
    f("COMPASS_MOT_Z", 0);
    b("COMPASS_ORIENT", 0);
    b("COMPASS_EXTERNAL", 1);
    f("COMPASS_OFS2_X", -19.1f);
    f("COMPASS_OFS2_Y", 88.8f);
    f("COMPASS_OFS2_Z", 57.6f);
    f("COMPASS_MOT2_X", 0);
    f("COMPASS_MOT2_Y", 0);
    f("COMPASS_MOT2_Z", 0);
    f("COMPASS_OFS3_X", 0);
    f("COMPASS_OFS3_Y", 0);
    f("COMPASS_OFS3_Z", 0);
    f("COMPASS_MOT3_X", 0);
    f("COMPASS_MOT3_Y", 0);
    f("COMPASS_MOT3_Z", 0);
    f("COMPASS_DEV_ID", kExternalId);
    f("COMPASS_DEV_ID2", kInternalId);
    f("COMPASS_DEV_ID3", 0);
    for (const char *extra :
         {"COMPASS_DEV_ID4", "COMPASS_DEV_ID5", "COMPASS_DEV_ID6", "COMPASS_DEV_ID7", "COMPASS_DEV_ID8"})
        f(extra, 0); // no further compass was found
    b("COMPASS_USE2", 1);
    b("COMPASS_ORIENT2", 0);
    b("COMPASS_EXTERN2", 0);
    b("COMPASS_USE3", 0);
    b("COMPASS_ORIENT3", 0);
    b("COMPASS_EXTERN3", 0);
    // The first slot has no number in its names, giving COMPASS_DIA_X, COMPASS_DIA2_X and
    // COMPASS_DIA3_X. Diagonals of 1 and off-diagonals of 0 form the identity matrix, which leaves
    // a reading unchanged.
    for (const char *slot : {"", "2", "3"}) {
        for (const char *axis : {"X", "Y", "Z"})
            p.push_back({QStringLiteral("COMPASS_DIA%1_%2").arg(QLatin1String(slot), QLatin1String(axis)), 1.0f, 9});
        for (const char *axis : {"X", "Y", "Z"})
            p.push_back({QStringLiteral("COMPASS_ODI%1_%2").arg(QLatin1String(slot), QLatin1String(axis)), 0.0f, 9});
    }
    f("COMPASS_CAL_FIT", 16);
    i("COMPASS_OFFS_MAX", 1800);
    f("COMPASS_TYPEMASK", 0);
    b("COMPASS_FLTR_RNG", 0);
    b("COMPASS_AUTO_ROT", 2);
    f("COMPASS_PRIO1_ID", kExternalId);
    f("COMPASS_PRIO2_ID", kInternalId);
    f("COMPASS_PRIO3_ID", 0);
    b("COMPASS_ENABLE", 1);
    f("COMPASS_SCALE", 1);
    f("COMPASS_SCALE2", 1);
    f("COMPASS_SCALE3", 1);
    i("COMPASS_OPTIONS", 0);
    f("COMPASS_DISBLMSK", 0);
    return p;
}

QString slotParam(const char *base, int slot, const char *axis) {
    // Slots count from 0 here but from 1 in the names, and the first stays unnumbered: slot 0
    // gives COMPASS_OFS_X, slot 1 gives COMPASS_OFS2_X.
    return slot == 0 ? QStringLiteral("%1_%2").arg(QLatin1String(base), QLatin1String(axis))
                     : QStringLiteral("%1%2_%3").arg(QLatin1String(base)).arg(slot + 1).arg(QLatin1String(axis));
}

} // namespace

void useSimulatedCompassValues(std::vector<Parameter> &parameters) {
    // Indexing the values by name takes one pass over the caller's list, whatever its order;
    // entries without a match keep their value.
    QHash<QString, float> values;
    for (const Parameter &p : compassParameters())
        values.insert(p.name, p.value);
    for (Parameter &p : parameters) {
        const auto it = values.constFind(p.name);
        if (it != values.constEnd())
            p.value = *it;
    }
}

uint8_t CompassCalibration::command(const mavlink::CommandLong &m) {
    switch (m.command) {
        case kStart:
            ++m_starts;
            m_running = true;
            // A result not yet accepted is dropped here, so an accept during the new run is
            // refused.
            m_reported = false;
            m_elapsedMs = 0;
            m_autosave = m.param3 > 0.5f;
            // The failure request is moved into the run and cleared, so it affects one run; a
            // request made during a run waits for the next.
            m_failing = m_failNext;
            m_failNext = false;
            m_offsets = {{{48.2f, 102.7f, -133.9f}, {-22.6f, 91.3f, 61.8f}}};
            m_timer.cancel();
            // Cancelling the old timer first means that a restart in mid-run does not leave two
            // tickers.
            m_timer = sv::Scheduler::current().periodic(kTickMs, &m_context, [this] { tick(); });
            return 0;
        case kAccept:
            // Refused accepts are counted too.
            ++m_accepts;
            if (!m_reported)
                return 4; // MAV_RESULT_FAILED: nothing to accept
            for (int c = 0; c < kCompasses; ++c)
                for (int a = 0; a < 3; ++a) {
                    const char *axis = a == 0 ? "X" : a == 1 ? "Y" : "Z";
                    const QString name = slotParam("COMPASS_OFS", c, axis);
                    m_vehicle.setParameterValue(name, m_offsets[size_t(c)][size_t(a)]);
                    // The new value is also sent out, so the ground station learns of it without
                    // reading the parameter again.
                    m_vehicle.sendParamValue(name);
                }
            // A result can be accepted once; a second accept returns 4.
            m_reported = false;
            return 0;
        // Cancelling succeeds even when nothing is running.
        case kCancel:
            ++m_cancels;
            m_running = false;
            m_reported = false;
            m_timer.cancel();
            return 0;
        default: return 3; // MAV_RESULT_UNSUPPORTED
    }
}

void CompassCalibration::tick() {
    if (!m_running)
        return;
    m_elapsedMs += kTickMs;
    // Each step takes half the run, but at least one tick, which keeps the divisor below above
    // zero.
    const int64_t half = std::max<int64_t>(m_runMs / 2, kTickMs);
    for (int c = 0; c < kCompasses; ++c) {
        // The internal compass lags a little behind the external one.
        const int64_t t = c == 0 ? m_elapsedMs : m_elapsedMs * 9 / 10;
        // With the default 6000 ms run, at 3300 ms the external compass is at 10 % of step two,
        // while the internal one, at 2970 ms, is still at 99 % of step one.
        const bool stepTwo = t >= half;
        const int64_t inStep = stepTwo ? t - half : t;
        mavlink::MagCalProgress p;
        p.compass_id = uint8_t(c);
        p.cal_mask = 0b011;
        p.cal_status = stepTwo ? 3 : 2;
        p.attempt = 1;
        // The external compass goes on ticking until the slower one is done, so its share would
        // pass 100 without the cap.
        p.completion_pct = uint8_t(std::min<int64_t>(100, inStep * 100 / half));
        // The sphere's sections fill as the vehicle is turned.
        const int filled = int(std::min<int64_t>(80, t * 80 / m_runMs));
        // Ten bytes of eight bits make the 80 sections, filled from the lowest bit up. With 20
        // filled, the first two bytes are 0xFF, the third is 0x0F and the rest are 0.
        for (int i = 0; i < 10; ++i) {
            const int bits = std::clamp(filled - i * 8, 0, 8);
            p.completion_mask[size_t(i)] = uint8_t((1 << bits) - 1);
        }
        const double angle = double(t) / 1000.0;
        p.direction_x = float(std::cos(angle));
        p.direction_y = float(std::sin(angle));
        p.direction_z = float(0.4 * std::sin(angle / 2));
        m_vehicle.send(p);
    }
    // The run ends when the lagging compass has done its time: 6000 ms are reached at the 6700 ms
    // tick, where 6700 * 9 / 10 is 6030.
    if (m_elapsedMs * 9 / 10 >= m_runMs)
        finish();
}

void CompassCalibration::finish() {
    m_running = false;
    m_timer.cancel();
    for (int c = 0; c < kCompasses; ++c) {
        mavlink::MagCalReport r;
        r.compass_id = uint8_t(c);
        // Bits 0 and 1 stand for the two compasses taking part, as in the progress messages.
        r.cal_mask = 0b011;
        r.cal_status = m_failing ? 5 : 4; // MAG_CAL_FAILED : MAG_CAL_SUCCESS
        r.autosaved = (!m_failing && m_autosave) ? 1 : 0;
        r.fitness = m_failing ? 48.5f : (c == 0 ? 4.2f : 6.8f);
        r.ofs_x = m_offsets[size_t(c)][0];
        r.ofs_y = m_offsets[size_t(c)][1];
        r.ofs_z = m_offsets[size_t(c)][2];
        r.diag_x = r.diag_y = r.diag_z = 1.0f;
        r.orientation_confidence = 1.0f;
        r.scale_factor = 1.0f;
        m_vehicle.send(r);
    }
    // A failed run leaves nothing to accept, although its reports carry the offsets as well.
    m_reported = !m_failing;
}

} // namespace sim
