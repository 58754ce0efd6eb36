#pragma once

#include "mavlink/message_def.h"

#include <cassert>
#include <cstddef>
#include <cstdint>

namespace mavlink {

inline constexpr uint8_t kStxV1 = 0xFE;
inline constexpr uint8_t kStxV2 = 0xFD;
inline constexpr uint8_t kIncompatSigned = 0x01; // the only incompatibility flag MAVLink 2 defines
inline constexpr size_t kHeaderLengthV1 = 6;     // STX, len, seq, sys, comp, msgid
inline constexpr size_t kHeaderLengthV2 = 10;    // STX, len, incompat, compat, seq, sys, comp, msgid[3]
inline constexpr size_t kChecksumLength = 2;
inline constexpr size_t kSignatureLength = 13; // link id, 48-bit timestamp, 48-bit signature
inline constexpr size_t kMaxPayloadLength = 255;
inline constexpr size_t kMaxFrameLength = kHeaderLengthV2 + kMaxPayloadLength + kChecksumLength + kSignatureLength;

// One checked frame as the parser hands it out. The payload pointer is valid only while the
// parser's callback runs.
struct Frame {
    uint8_t version = 0; // 1 or 2
    uint8_t incompatFlags = 0;
    uint8_t compatFlags = 0;
    uint8_t sequence = 0;
    uint8_t systemId = 0;
    uint8_t componentId = 0;
    uint32_t messageId = 0;
    uint8_t payloadLength = 0;         // as carried on the wire
    const MessageInfo *info = nullptr; // the dialect's entry for messageId
    const uint8_t *payload = nullptr;  // at least info->maxLength bytes; truncated tail reads 0

    bool isSigned() const { return (incompatFlags & kIncompatSigned) != 0; }
};

template <typename M>
M decode(const Frame &frame) {
    assert(frame.messageId == M::kId);
    return decodePayload<M>(frame.payload);
}

} // namespace mavlink
