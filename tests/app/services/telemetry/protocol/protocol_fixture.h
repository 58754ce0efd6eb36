#pragma once

#include "services/telemetry/protocol/crc8.h"
#include "services/telemetry/protocol/msp/msp_packet.h"
#include "support/log_capture.h"

#include <QByteArray>

#include <cstdint>
#include <initializer_list>
#include <utility>

namespace testproto {

inline QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(static_cast<char>(v));
    return out;
}

inline QByteArray be16(int v) { return bytes({(v >> 8) & 0xFF, v & 0xFF}); }
inline QByteArray be32(int64_t v) {
    return bytes({int((v >> 24) & 0xFF), int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)});
}
inline QByteArray le16(int v) { return bytes({v & 0xFF, (v >> 8) & 0xFF}); }
inline QByteArray le32(uint32_t v) {
    return bytes({int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF), int(v >> 24)});
}

// A complete CRSF frame: sync, length, type, payload, CRC over type and payload.
inline QByteArray crsfFrame(uint8_t type, const QByteArray &payload, uint8_t sync = 0xC8) {
    QByteArray body(1, static_cast<char>(type));
    body.append(payload);
    QByteArray frame;
    frame.append(static_cast<char>(sync));
    frame.append(static_cast<char>(body.size() + 1));
    frame.append(body);
    frame.append(static_cast<char>(Crc8::calculate(body)));
    return frame;
}

// Passthrough frames as they travel inside CRSF type 0x80.
inline QByteArray apSinglePayload(uint16_t appId, uint32_t word) { return bytes({0xF0}) + le16(appId) + le32(word); }
inline QByteArray apSingle(uint16_t appId, uint32_t word) { return crsfFrame(0x80, apSinglePayload(appId, word)); }

// `value` placed at bit `first` of a data word.
constexpr uint32_t at(uint32_t value, int first) { return value << first; }

// An MSP v2 response frame ('>') with this payload.
inline QByteArray mspResponse(uint16_t function, const QByteArray &payload) {
    QByteArray frame = MspPacketSerializer::serializeCommand(function, payload);
    frame[2] = '>';
    return frame;
}

using testsupport::LogCapture;

} // namespace testproto
