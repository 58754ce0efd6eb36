/*
 * Decodes ArduPilot's custom telemetry frames into values for the telemetry writer. A frame holds
 * one packet, a list of packets or a whole status text; a packet is a 16-bit id with a 32-bit data
 * word, and the id picks the decoder that cuts the word into bit fields. Some of the same values
 * also arrive in standard frames, so noteStandardFrame has to be told of those as they come: while
 * its time stamps are fresh, the GPS, battery and climb decoders leave the overlapping values
 * alone. Between packets the handler also keeps the unfinished message text, the last mission
 * notice and whether flagged air speed packets have been seen.
 */
#include "ap_custom_telemetry_handler.h"

#include "models/telemetry_writer.h"
#include "reactive/scheduler.h"
#include "translations/app_translations.h"
#include "utils/battery_util.h"
#include "utils/toast_sink.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Both ends are inclusive: bits(data, 7, 13) is 7 bits wide and is masked with 0x7F. The width has
// to stay below 32, because shifting 1u by 32 is undefined.
uint32_t bits(uint32_t word, int first, int last) {
    const int width = last - first + 1;
    return (word >> first) & ((1u << width) - 1u);
}

bool bit(uint32_t word, int n) { return ((word >> n) & 1u) != 0; }

// mantissa × 10^exponent, the scaled fields of the data words (exponent 0 to 3).
int scaled(uint32_t mantissa, uint32_t exponent) {
    // The exponent is masked to two bits so that it cannot index past this table. Mantissa 25 with
    // exponent 2 gives 2500; the widest field used here, 10 bits, reaches 1,023,000 and fits an
    // int.
    static constexpr int kPow10[4] = {1, 10, 100, 1000};
    return static_cast<int>(mantissa) * kPow10[exponent & 3u];
}

uint16_t le16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
// Each byte is widened to uint32_t before the shift; as a plain int, a top byte of 0x80 or more
// would be shifted into the sign bit. Reading byte by byte also lets the word start at an
// unaligned address in the frame.
uint32_t le32(const uint8_t *p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// The capacity must be above 0, which both callers check before the division. With 5000 mAh and
// 1250 used the level is 75; with 5200 used the raw result is -4 and is clamped to 0.
int levelFromConsumption(int capacity, int used) {
    const double percent = (capacity - used) / static_cast<double>(capacity) * 100.0;
    return static_cast<int>(std::round(std::clamp(percent, 0.0, 100.0)));
}

// Decimetres per second to km/h.
double dmsToKmh(int dms) { return dms / 10.0 * 3.6; }

} // namespace

// Stamps the arrival time that fresh() later compares with. Types 0x07 and 0x09 share one stamp,
// so either of them holds back the climb rate of the velocity packet; types not listed leave the
// stamps untouched.
void ApCustomTelemetryHandler::noteStandardFrame(uint8_t type) {
    const int64_t now = sv::Scheduler::current().nowMs();
    switch (type) {
        case 0x02: m_lastGpsFrame = now; break;
        case 0x08: m_lastBatteryFrame = now; break;
        case 0x07:
        case 0x09: m_lastVarioFrame = now; break;
        default: break;
    }
}

// An empty stamp counts as not fresh, so the packets supply the values until the first standard
// frame arrives, and again once the last one is older than the limit.
bool ApCustomTelemetryHandler::fresh(const std::optional<int64_t> &lastMs) const {
    return lastMs && sv::Scheduler::current().nowMs() - *lastMs <= kStandardFrameFreshMs;
}

// The packet's field has 5 bits and can carry 0 to 31: values 26 to 31 give UNKNOWN, while 0 and
// 10 have no mode name and give an empty string.
QString ApCustomTelemetryHandler::flightModeName(int modePlusOne) {
    // Index = mode number + 1 as the packet carries it.
    static const QString kNames[26] = {QString(),
                                       QStringLiteral("Manual"),
                                       QStringLiteral("CIRCLE"),
                                       QStringLiteral("STABILIZE"),
                                       QStringLiteral("TRAINING"),
                                       QStringLiteral("ACRO"),
                                       QStringLiteral("FBWA"),
                                       QStringLiteral("FBWB"),
                                       QStringLiteral("CRUISE"),
                                       QStringLiteral("AUTOTUNE"),
                                       QString(),
                                       QStringLiteral("AUTO"),
                                       QStringLiteral("RTL"),
                                       QStringLiteral("Loiter"),
                                       QStringLiteral("TAKEOFF"),
                                       QStringLiteral("AVOID_ADSB"),
                                       QStringLiteral("Guided"),
                                       QStringLiteral("INSTALL"),
                                       QStringLiteral("QSTABILIZE"),
                                       QStringLiteral("QHOVER"),
                                       QStringLiteral("QLOITER"),
                                       QStringLiteral("QLAND"),
                                       QStringLiteral("QRTL"),
                                       QStringLiteral("QAUTOTUNE"),
                                       QStringLiteral("QACRO"),
                                       QStringLiteral("THERMAL")};
    static const QString kUnknown = QStringLiteral("UNKNOWN");
    return modePlusOne >= 0 && modePlusOne < 26 ? kNames[modePlusOne] : kUnknown;
}

QString ApCustomTelemetryHandler::gpsFixTypeName(int fix) {
    static const QString kNames[7] = {QStringLiteral("NO_GPS"),   QStringLiteral("NO_FIX"), QStringLiteral("2D_FIX"),
                                      QStringLiteral("3D_FIX"),   QStringLiteral("DGPS"),   QStringLiteral("RTK_FLOAT"),
                                      QStringLiteral("RTK_FIXED")};
    static const QString kUnknown = QStringLiteral("UNKNOWN");
    return fix >= 0 && fix < 7 ? kNames[fix] : kUnknown;
}

// frame[1] selects the layout and the payload starts at frame[2]. Frames under 7 bytes are dropped
// first, which also keeps size - 3 in the text case from wrapping around.
void ApCustomTelemetryHandler::processApCustomTelemetryFrame(const uint8_t *frame, size_t size) {
    if (size < 7)
        return;
    switch (frame[1]) {
        case kSinglePacket:
            // The id takes bytes 2 and 3 and the data word bytes 4 to 7, so 8 bytes are needed.
            if (size >= 8)
                processPassthroughData(le16(frame + 2), le32(frame + 4));
            break;
        case kStatusText: {
            const auto *text = reinterpret_cast<const char *>(frame + 3);
            // The search stops at the end of the frame, so a text without a terminating zero is
            // taken up to the last byte. The severity is the byte before the text.
            const auto *end = static_cast<const char *>(std::memchr(text, 0, size - 3));
            const qsizetype length = end ? end - text : static_cast<qsizetype>(size - 3);
            if (length > 0)
                m_writer.updateStatusText(QString::fromLatin1(text, length), frame[2]);
            break;
        }
        case kMultiPacket: {
            if (size < 8)
                break;
            const int count = std::min<int>(frame[2], kMaxPacketsPerFrame);
            // Packet i ends at byte 8 + 6 * i, which must lie inside the frame whatever count the
            // sender gives. A 15-byte frame that claims five packets yields two, ending at bytes 8
            // and 14.
            for (int i = 0; i < count && static_cast<size_t>(8 + 6 * i) < size; ++i)
                processPassthroughData(le16(frame + 3 + 6 * i), le32(frame + 5 + 6 * i));
            break;
        }
        default: break;
    }
}

void ApCustomTelemetryHandler::processPassthroughData(uint16_t appId, uint32_t data) {
    switch (appId) {
        case 0x5000: processMessagesData(data); break;
        case 0x5001: processApStatusData(data); break;
        case 0x5002: processGpsStatusData(data); break;
        case 0x5003: processBatt1Data(data); break;
        case 0x5004: processHomeData(data); break;
        case 0x5005: processVelocityYawData(data); break;
        case 0x5006: processRollPitchData(data); break;
        case 0x5007: processParamsData(data); break;
        case 0x5009: processWaypointsData(data); break;
        case 0x500C: processWindData(data); break;
        case 0x50F2: processVfrData(data); break;
        default: break;
    }
}

// Collects a text that comes four characters at a time, highest byte first, and reports it when a
// zero character arrives. A text that fills its last chunk therefore ends only with a further
// chunk that starts with zero.
void ApCustomTelemetryHandler::processMessagesData(uint32_t data) {
    if (data == m_lastTextPacket)
        return; // the sender repeats every chunk
    m_lastTextPacket = data;

    bool ended = false;
    for (int shift : {24, 16, 8, 0}) {
        // Only the low 7 bits of each byte are text; the top bits of the lower three bytes carry
        // the severity in the closing chunk.
        const char c = static_cast<char>(bits(data, shift, shift + 6));
        if (c == 0) {
            ended = true;
            break;
        }
        // Characters beyond the buffer's limit are dropped, but the loop goes on so that the end
        // of the text is still found.
        if (m_pendingLength < kMaxPendingText)
            m_pendingText[m_pendingLength++] = c;
    }
    if (!ended)
        return;
    if (m_pendingLength > 0) {
        // The three spare bits form a number from 0 to 7: bits 23 and 7 set with bit 15 clear give
        // 5.
        const int severity = (bit(data, 23) ? 4 : 0) + (bit(data, 15) ? 2 : 0) + (bit(data, 7) ? 1 : 0);
        m_writer.updateStatusText(QString::fromLatin1(m_pendingText, m_pendingLength), severity);
    }
    m_pendingLength = 0;
}

void ApCustomTelemetryHandler::processApStatusData(uint32_t data) {
    m_writer.setFlightMode(flightModeName(static_cast<int>(bits(data, 0, 4))));
    m_writer.setArmed(bit(data, 8));
    // Six bits cover the whole range: the highest raw value, 63, becomes 99.54 and rounds to 100.
    // Bit 25 holds the sign.
    const int throttle = static_cast<int>(std::round(bits(data, 19, 24) * 1.58));
    m_writer.setThrottle(bit(data, 25) ? -throttle : throttle);
    m_writer.updateSystemStatus(0, 0, static_cast<double>(bits(data, 26, 31) + 19));
    // ArduPilot sets bit 7 while it is flying (its "flying" flag), not when it has landed.
    static const QString kInAir = QStringLiteral("IN_AIR");
    static const QString kOnGround = QStringLiteral("ON_GROUND");
    m_writer.setLandedState(bit(data, 7) ? kInAir : kOnGround);
}

void ApCustomTelemetryHandler::processGpsStatusData(uint32_t data) {
    // Satellites (up to 15 here) and the altitude (10 m steps above 100 m) come from the GPS
    // frame while it arrives.
    const bool gpsFrame = fresh(m_lastGpsFrame);
    // The freshness is read once, so the satellite count and the altitude come from the same
    // source within one packet.
    if (!gpsFrame)
        m_writer.setSatelliteCount(static_cast<int>(bits(data, 0, 3)));
    m_writer.updateGpsAccuracy(scaled(bits(data, 7, 13), bits(data, 6, 6)) / 10.0, 0);
    if (!gpsFrame) {
        // The field is in decimetres: mantissa 45 with exponent 2 is 4500 dm, or 450 m. Bit 31 is
        // the sign.
        const double altitude = scaled(bits(data, 24, 30), bits(data, 22, 23)) * 0.1;
        m_writer.setAbsoluteAltitude(bit(data, 31) ? -altitude : altitude);
    }
    // The fix type is the sum of two 2-bit fields, 0 to 6, which just matches the name table: 3
    // and 1 give 4, DGPS.
    m_writer.setGpsFixType(gpsFixTypeName(static_cast<int>(bits(data, 4, 5) + bits(data, 14, 15))));
}

void ApCustomTelemetryHandler::processBatt1Data(uint32_t data) {
    const double voltage = bits(data, 0, 8) / 10.0;
    // Stored ahead of the freshness check, so this voltage is kept even while the battery frame
    // supplies the displayed values.
    m_battery1Voltage = voltage;
    if (fresh(m_lastBatteryFrame))
        return; // the battery frame, every second or so, carries all of it and its level
    m_writer.updateBatteryVoltage(voltage);
    m_writer.setCurrent(scaled(bits(data, 10, 16), bits(data, 9, 9)) / 10.0);
    const int consumed = static_cast<int>(bits(data, 17, 31));
    m_writer.setUsedMah(consumed);
    const int capacity = m_writer.data().batteryCapacity();
    // Without a known capacity the level stays as it was. When the capacity arrives later,
    // processParamsData works the level out from the consumption stored above.
    if (capacity > 0)
        m_writer.setBatteryLevel(levelFromConsumption(capacity, consumed));
    updateTimeLeft();
}

// Takes its inputs back from the writer, so callers set the capacity, consumption and current
// before calling it.
void ApCustomTelemetryHandler::updateTimeLeft() {
    m_writer.setRemainingFlightTime(BatteryUtil::remainingSeconds(
        m_writer.data().batteryCapacity(), m_writer.data().usedMah(), m_writer.data().current()));
}

void ApCustomTelemetryHandler::processHomeData(uint32_t data) {
    // The distance is used as sent, while the altitude below is in tenths: mantissa 152 with
    // exponent 1 gives 152.0.
    m_writer.setDistance(scaled(bits(data, 2, 11), bits(data, 0, 1)));
    const double altitude = scaled(bits(data, 14, 23), bits(data, 12, 13)) * 0.1;
    m_writer.setHomeAltitude(bit(data, 24) ? -altitude : altitude);
}

void ApCustomTelemetryHandler::processRollPitchData(uint32_t data) {
    // Taken whenever it comes: ArduPilot sends the attitude frame about once a second and these
    // packets several times as often, so the newest attitude beats the finer one.
    const int roll = std::min<int>(static_cast<int>(bits(data, 0, 10)), 1800);
    // Raw values are 0.2 degree steps offset to stay positive. The caps hold roll within -180 to
    // 180 and pitch within -90 to 90, though the fields could carry more: raw 900 is level for
    // roll, raw 450 for pitch.
    const int pitch = std::min<int>(static_cast<int>(bits(data, 11, 20)), 900);
    m_writer.setRoll((roll - 900) * 0.2);
    m_writer.setPitch((pitch - 450) * 0.2);
}

void ApCustomTelemetryHandler::processParamsData(uint32_t data) {
    const int value = static_cast<int>(bits(data, 0, 23));
    switch (bits(data, 24, 27)) {
        case 4: // battery capacity, mAh
            m_writer.setBatteryCapacity(value);
            // The level is redone because the consumption may have come before the capacity. A
            // fresh battery frame brings its own level, which must not be overwritten; the time
            // left is refreshed either way.
            if (value > 0 && m_writer.data().usedMah() > 0 && !fresh(m_lastBatteryFrame))
                m_writer.setBatteryLevel(levelFromConsumption(value, m_writer.data().usedMah()));
            updateTimeLeft();
            break;
        // 6 is ArduPilot's telemetry feature flags, not the mission size: totalWaypoints stays.
        default: break;
    }
}

void ApCustomTelemetryHandler::processWaypointsData(uint32_t data) {
    const int item = static_cast<int>(bits(data, 0, 9));
    const int distance = scaled(bits(data, 12, 21), bits(data, 10, 11));
    const std::pair<int, int> notice{item, distance};
    // Only the latest pair is remembered, so item 3 at 120 is shown once, shown again at 110, and
    // once more if it returns to 120.
    if (m_lastMissionNotice == notice)
        return; // the same item and distance again: the user has seen it
    m_lastMissionNotice = notice;
    ToastSink::showInfo(AppTranslations::tr(QStringLiteral("mission.mission.number")) + QLatin1Char(':') +
                        QString::number(item) + QLatin1Char(',') +
                        AppTranslations::tr(QStringLiteral("mission.mission.distance")) + QLatin1Char(':') +
                        QString::number(distance));
}

void ApCustomTelemetryHandler::processWindData(uint32_t data) {
    // Speed comes in tenths and direction in steps of 3: mantissa 45 with exponent 0 is 4.5, and a
    // raw direction of 40 is 120.
    m_writer.updateWind(scaled(bits(data, 8, 14), bits(data, 7, 7)) / 10.0, bits(data, 0, 6) * 3.0);
}

void ApCustomTelemetryHandler::processVfrData(uint32_t data) {
    // Mantissa 50 with exponent 0 is 50 dm/s, or 18 km/h.
    m_writer.setAirSpeed(dmsToKmh(scaled(bits(data, 1, 7), bits(data, 0, 0))));
    // Used as sent, without the 1.58 factor or sign bit of the status packet. Both packets set the
    // same throttle value, so the later one stands.
    m_writer.setThrottle(static_cast<int>(bits(data, 8, 14)));
    const double altitude = scaled(bits(data, 17, 26), bits(data, 15, 16)) * 0.1;
    m_writer.setRelativeAltitude(bit(data, 27) ? -altitude : altitude);
}

void ApCustomTelemetryHandler::processVelocityYawData(uint32_t data) {
    // Vertical speed in dm/s: exponent bit 0, mantissa bits 1-7, sign bit 8. The vario frame
    // carries it in cm/s and comes more often.
    if (!fresh(m_lastVarioFrame)) {
        const double climb = scaled(bits(data, 1, 7), bits(data, 0, 0)) / 10.0;
        m_writer.setVerticalSpeed(bit(data, 8) ? -climb : climb);
    }
    // Horizontal speed in dm/s: exponent bit 9, mantissa bits 10-16. ArduPilot puts its air speed
    // estimate here when it has one; when told to alternate, bit 28 marks the air speed packets.
    const bool airspeedFlag = bit(data, 28);
    // Until a flagged packet has been seen, every packet's speed is taken as air speed. From the
    // first flagged one on, unflagged packets no longer touch it, and nothing in this method
    // resets that.
    m_speedFlagSeen = m_speedFlagSeen || airspeedFlag;
    if (airspeedFlag || !m_speedFlagSeen)
        m_writer.setAirSpeed(dmsToKmh(scaled(bits(data, 10, 16), bits(data, 9, 9))));
    // Yaw in 0.2 degree steps, 0 to 360; the newest of it and the attitude frame's, like roll
    // and pitch.
    m_writer.setYaw(bits(data, 17, 27) * 0.2);
}
