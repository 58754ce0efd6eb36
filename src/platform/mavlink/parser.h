#pragma once

#include "mavlink/dialect.h"
#include "mavlink/frame.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>

namespace mavlink {

struct ParserStats {
    uint64_t framesAccepted = 0;
    uint64_t badChecksum = 0;      // checksum did not match (with the message's checksum extra)
    uint64_t unknownMessage = 0;   // id not in the dialect: the frame cannot be checked
    uint64_t badLength = 0;        // payload longer than the message's, or a MAVLink 1 one shorter
    uint64_t unsupportedFlags = 0; // MAVLink 2 incompatibility flags other than "signed"
    uint64_t signedFrames = 0;     // accepted frames that carried a signature (not verified)
    uint64_t bytesSkipped = 0;     // bytes that belonged to no accepted frame
};

// Streaming MAVLink 1 and 2 frame parser: bytes in, checked frames out.
//
// Bytes may arrive in blocks of any size; a frame split across blocks is completed from the next
// block. The dialect knows every message of the ArduPilot dialect, so every real frame is checked
// and consumed whole, decoded by the system or not, and a frame is handed out as soon as its last
// byte has arrived. Frames with a wrong checksum, an id the dialect lacks, unknown incompatibility
// flags or a payload length the message cannot have are dropped and counted (a length is judged
// from the header alone, so a false start inside other bytes waits for nothing), and the search for the next frame restarts at
// the byte after the rejected start byte, so a valid frame hidden behind garbage is still found.
// Signed MAVLink 2 frames are accepted with their 13 signature bytes skipped (no signing key is
// held). Truncated MAVLink 2 payloads are handed out zero-filled to the message's full length.
//
// Frames are delivered synchronously, in stream order, to the callback passed to parse(); nothing
// is allocated per frame. The parser must not be fed again from inside its callback.
class Parser {
public:
    explicit Parser(const Dialect &dialect = Dialect::ardupilot()) : m_dialect(&dialect) {}

    template <typename F>
    void parse(std::span<const uint8_t> bytes, F &&onFrame) {
        using Fn = std::remove_reference_t<F>;
        parseBlock(
            bytes.data(), bytes.size(), [](void *ctx, const Frame &frame) { (*static_cast<Fn *>(ctx))(frame); },
            const_cast<void *>(static_cast<const void *>(std::addressof(onFrame))));
    }

    const ParserStats &stats() const { return m_stats; }
    // Forgets a partly received frame (the counters stay).
    void reset() { m_pendingLength = 0; }
    size_t pendingBytes() const { return m_pendingLength; }

private:
    using Callback = void (*)(void *ctx, const Frame &frame);
    enum class Verdict { NeedMore, Reject, Accept };
    struct Examined {
        Verdict verdict;
        size_t length; // NeedMore: bytes needed in all; Accept: frame length
    };

    void parseBlock(const uint8_t *data, size_t size, Callback cb, void *ctx);
    void scan(const uint8_t *data, size_t size, Callback cb, void *ctx);
    Examined examine(const uint8_t *p, size_t available, Callback cb, void *ctx);

    const Dialect *m_dialect;
    ParserStats m_stats;
    size_t m_pendingLength = 0;
    std::array<uint8_t, kMaxFrameLength> m_pending{};
    std::array<uint8_t, kMaxPayloadLength + 1> m_payload{}; // zero-filled copy of a truncated payload
};

} // namespace mavlink
