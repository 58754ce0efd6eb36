#pragma once

#include "mavlink/parser.h"

#include <cstdint>
#include <span>
#include <vector>

// A frame as the parser handed it out, kept after the callback returned.
struct CapturedFrame {
    mavlink::Frame header;
    std::vector<uint8_t> payload; // the message's full length, as the parser delivered it
};

inline void captureInto(std::vector<CapturedFrame> &out, mavlink::Parser &parser, std::span<const uint8_t> bytes) {
    parser.parse(bytes, [&](const mavlink::Frame &f) {
        CapturedFrame c{f, std::vector<uint8_t>(f.payload, f.payload + f.info->maxLength)};
        c.header.payload = nullptr;
        out.push_back(std::move(c));
    });
}

inline std::vector<CapturedFrame> parseAll(std::span<const uint8_t> bytes) {
    mavlink::Parser parser;
    std::vector<CapturedFrame> out;
    captureInto(out, parser, bytes);
    return out;
}

template <typename M>
M decodeCaptured(const CapturedFrame &c) {
    return mavlink::decodePayload<M>(c.payload.data());
}
