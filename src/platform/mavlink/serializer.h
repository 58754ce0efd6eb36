#pragma once

#include "mavlink/frame.h"
#include "mavlink/message_def.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace mavlink {

struct FrameHeader {
    uint8_t sequence = 0;
    uint8_t systemId = 0;
    uint8_t componentId = 0;
};

enum class PayloadLength {
    Truncated, // MAVLink 2 rule: trailing zero bytes dropped, at least one byte kept
    Full,      // every field, extensions included, zeros and all
};

// An encoded MAVLink 2 frame (unsigned, compatibility flags 0).
struct EncodedFrame {
    std::array<uint8_t, kMaxFrameLength> bytes{};
    size_t size = 0;
    std::span<const uint8_t> view() const { return {bytes.data(), size}; }
};

// Frames a payload of `length` bytes (the message's full payload) for the message `info`.
EncodedFrame frameV2(const FrameHeader &header, const MessageInfo &info, const uint8_t *payload, size_t length,
                     PayloadLength mode);

template <typename M>
EncodedFrame encodeV2(const M &message, const FrameHeader &header, PayloadLength mode = PayloadLength::Truncated) {
    std::array<uint8_t, Layout<M>::kMaxLength> payload{};
    encodePayload(message, payload.data());
    return frameV2(header, messageInfo<M>(), payload.data(), payload.size(), mode);
}

} // namespace mavlink
