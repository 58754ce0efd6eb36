/*
 * Builds one unsigned MAVLink 2 frame by value, with the header, payload and checksum laid out as
 * Parser::examine reads them.
 */
#include "mavlink/serializer.h"

#include "mavlink/crc.h"

#include <cstring>

namespace mavlink {

EncodedFrame frameV2(const FrameHeader &header, const MessageInfo &info, const uint8_t *payload, size_t length,
                     PayloadLength mode) {
    // Stopping at length 1 keeps one byte of an all-zero payload: 5 0 0 shrinks to 5, 0 0 0 to 0.
    if (mode == PayloadLength::Truncated)
        while (length > 1 && payload[length - 1] == 0)
            --length;

    EncodedFrame out;
    uint8_t *p = out.bytes.data();
    p[0] = kStxV2;
    p[1] = static_cast<uint8_t>(length);
    p[2] = 0; // incompatibility flags: unsigned
    p[3] = 0; // compatibility flags
    p[4] = header.sequence;
    p[5] = header.systemId;
    p[6] = header.componentId;
    p[7] = static_cast<uint8_t>(info.id);
    p[8] = static_cast<uint8_t>(info.id >> 8);
    p[9] = static_cast<uint8_t>(info.id >> 16);
    std::memcpy(p + kHeaderLengthV2, payload, length);
    const size_t checked = kHeaderLengthV2 + length;
    uint16_t crc = crcAccumulate(p + 1, checked - 1, kCrcInit);
    // crcExtra enters the checksum but is not sent, so a receiver holding a different value
    // rejects the frame.
    crc = crcAccumulate(info.crcExtra, crc);
    // Low byte first: 0x1234 goes out as 34 12.
    p[checked] = static_cast<uint8_t>(crc & 0xFF);
    p[checked + 1] = static_cast<uint8_t>(crc >> 8);
    out.size = checked + kChecksumLength;
    return out;
}

} // namespace mavlink
