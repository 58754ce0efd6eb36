/*
 * Holds the packet buffer operations and builds outgoing MSP v2 frames. Both serialize methods go
 * through frame(), which writes the marker, header, payload and checksum in wire order.
 */
#include "msp_packet.h"

#include "services/telemetry/protocol/crc8.h"

#include <algorithm>
#include <cstring>

MspPacket::MspPacket(MspPacketType type_, uint16_t function_, const QByteArray &bytes)
    : type(type_), function(function_), payloadSize(static_cast<uint16_t>(bytes.size())) {
    // Copies no more than the buffer holds; the rest of the payload stays zero from its member
    // initialiser.
    std::memcpy(payload.data(), bytes.constData(), std::min<size_t>(payload.size(), static_cast<size_t>(bytes.size())));
}

void MspPacket::reset() {
    type = MspPacketType::unknown;
    flag = 0;
    function = 0;
    payloadSize = 0;
    // Clears the whole buffer so that a short frame does not expose bytes of a longer one before
    // it.
    payload.fill(0);
}

QByteArray MspPacketSerializer::frame(MspPacketType type, uint8_t flag, uint16_t function, uint16_t size,
                                      const uint8_t *payload, size_t available) {
    const size_t written = std::min<size_t>(size, available);
    QByteArray out;
    // Nine fixed bytes: three for the marker, five for the header and one for the checksum. A
    // request for code 101 without payload is therefore nine bytes, with 65 00 as its function
    // field.
    out.reserve(static_cast<qsizetype>(9 + written));
    out.append('$');
    out.append('X');
    out.append(type == MspPacketType::command ? '<' : '>');
    const uint8_t header[5] = {flag, static_cast<uint8_t>(function & 0xFF), static_cast<uint8_t>(function >> 8),
                               static_cast<uint8_t>(size & 0xFF), static_cast<uint8_t>(size >> 8)};
    out.append(reinterpret_cast<const char *>(header), 5);
    out.append(reinterpret_cast<const char *>(payload), static_cast<qsizetype>(written));
    // The checksum covers the header and payload but not the "$X" marker or direction byte; the
    // second call continues from the first result.
    uint8_t crc = Crc8::calculate(header, 5);
    crc = Crc8::calculate(payload, written, crc);
    out.append(static_cast<char>(crc));
    return out;
}

QByteArray MspPacketSerializer::serializePacket(const MspPacket &packet) {
    return frame(packet.type, packet.flag, packet.function, packet.payloadSize, packet.payload.data(),
                 packet.payload.size());
}

QByteArray MspPacketSerializer::serializeCommand(uint16_t function, const QByteArray &payload) {
    const auto size = static_cast<uint16_t>(std::min<qsizetype>(payload.size(), 0xFFFF));
    return frame(MspPacketType::command, 0, function, size, reinterpret_cast<const uint8_t *>(payload.constData()),
                 size);
}
