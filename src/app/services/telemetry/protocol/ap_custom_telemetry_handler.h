#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>

class TelemetryWriter;

// Decoder of ArduPilot passthrough frames (CRSF frame type 0x80): 32-bit data words tagged with
// a 16-bit application id, each packing several values as bit fields. Writes the record of the
// CrsfAdapter that owns it. Malformed frames are ignored; nothing it decodes can fail.
//
// ArduPilot sends some of the same quantities in its standard CRSF frames, more precisely (GPS:
// ground speed, course and altitude to 1 m; battery with its level; vario). While such a frame
// is fresh (noteStandardFrame within kStandardFrameFreshMs) the packets leave its quantities
// alone and give only what the frames lack: home, wind, flags, texts, fix and HDOP, air speed.
// Attitude is the exception: the attitude frame comes about once a second, the roll, pitch and
// yaw packets several times as often, so roll, pitch and yaw take the newest value of either.
class ApCustomTelemetryHandler {
public:
    static constexpr uint8_t kSinglePacket = 0xF0;
    static constexpr uint8_t kStatusText = 0xF1;
    static constexpr uint8_t kMultiPacket = 0xF2;
    static constexpr int kMaxPacketsPerFrame = 10;
    // Longest status text assembled from chunks; further characters of a message are dropped.
    static constexpr int kMaxPendingText = 256;
    static constexpr int64_t kStandardFrameFreshMs = 3000;

    explicit ApCustomTelemetryHandler(TelemetryWriter &writer) : m_writer(writer) {}

    // One frame, type byte (0x80) at offset 0, multi-byte values little-endian.
    void processApCustomTelemetryFrame(const uint8_t *frame, size_t size);

    // The adapter decoded a standard frame of this CRSF type (GPS, battery, vario or barometric
    // altitude) now; other types are not tracked.
    void noteStandardFrame(uint8_t type);

    // The record's time left from its capacity (the capacity packet), consumption and current,
    // after any of them changed (also by the standard battery frame).
    void updateTimeLeft();

    // Voltage of the last battery packet, V.
    std::optional<double> battery1Voltage() const { return m_battery1Voltage; }

    // Passthrough tables, shared with tests.
    static QString flightModeName(int modePlusOne);
    static QString gpsFixTypeName(int fix);

private:
    void processPassthroughData(uint16_t appId, uint32_t data);
    void processMessagesData(uint32_t data);
    void processApStatusData(uint32_t data);
    void processGpsStatusData(uint32_t data);
    void processBatt1Data(uint32_t data);
    void processHomeData(uint32_t data);
    void processRollPitchData(uint32_t data);
    void processParamsData(uint32_t data);
    void processWaypointsData(uint32_t data);
    void processWindData(uint32_t data);
    void processVfrData(uint32_t data);
    void processVelocityYawData(uint32_t data);
    bool fresh(const std::optional<int64_t> &lastMs) const;

    TelemetryWriter &m_writer;
    std::optional<double> m_battery1Voltage;
    char m_pendingText[kMaxPendingText] = {};
    int m_pendingLength = 0;
    uint32_t m_lastTextPacket = 0;
    // Last mission notice shown (item, distance); a repeat of it shows nothing.
    std::optional<std::pair<int, int>> m_lastMissionNotice;
    // When the standard frames that carry the same quantities last came.
    std::optional<int64_t> m_lastGpsFrame;
    std::optional<int64_t> m_lastBatteryFrame;
    std::optional<int64_t> m_lastVarioFrame;
    // ArduPilot alternates air and ground speed in 0x5005 only when asked to, and then flags the
    // air speed packets; once a flag was seen, unflagged packets hold the ground speed.
    bool m_speedFlagSeen = false;
};
