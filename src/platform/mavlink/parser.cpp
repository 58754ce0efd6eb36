#include "mavlink/parser.h"

#include "mavlink/crc.h"

#include <algorithm>
#include <cstring>

namespace mavlink {

namespace {
inline bool isStart(uint8_t b) { return b == kStxV2 || b == kStxV1; }
} // namespace

void Parser::parseBlock(const uint8_t *data, size_t size, Callback cb, void *ctx) {
    size_t pos = 0;
    // First complete a frame that began in an earlier block.
    while (m_pendingLength > 0) {
        const Examined e = examine(m_pending.data(), m_pendingLength, cb, ctx);
        if (e.verdict == Verdict::NeedMore) {
            if (pos == size)
                return;
            const size_t take = std::min(e.length - m_pendingLength, size - pos);
            std::memcpy(m_pending.data() + m_pendingLength, data + pos, take);
            m_pendingLength += take;
            pos += take;
            continue;
        }
        if (e.verdict == Verdict::Accept) {
            m_pendingLength = 0;
            break;
        }
        // Rejected: search again from the byte after its start byte. The rescan may leave a new
        // partial frame behind, which the loop then completes from this block.
        ++m_stats.bytesSkipped;
        std::array<uint8_t, kMaxFrameLength> rest;
        const size_t restLength = m_pendingLength - 1;
        std::memcpy(rest.data(), m_pending.data() + 1, restLength);
        m_pendingLength = 0;
        scan(rest.data(), restLength, cb, ctx);
    }
    scan(data + pos, size - pos, cb, ctx);
}

// Parses a run of bytes with no frame pending; leaves an incomplete frame at the end pending.
void Parser::scan(const uint8_t *data, size_t size, Callback cb, void *ctx) {
    size_t pos = 0;
    while (pos < size) {
        if (!isStart(data[pos])) {
            const size_t from = pos;
            while (pos < size && !isStart(data[pos]))
                ++pos;
            m_stats.bytesSkipped += pos - from;
            if (pos == size)
                return;
        }
        const Examined e = examine(data + pos, size - pos, cb, ctx);
        switch (e.verdict) {
            case Verdict::Accept: pos += e.length; break;
            case Verdict::Reject:
                ++m_stats.bytesSkipped;
                ++pos;
                break;
            case Verdict::NeedMore:
                m_pendingLength = size - pos;
                std::memcpy(m_pending.data(), data + pos, m_pendingLength);
                return;
        }
    }
}

// Looks at a candidate frame starting with a start byte at p[0].
Parser::Examined Parser::examine(const uint8_t *p, size_t available, Callback cb, void *ctx) {
    Frame f;
    size_t headerLength;
    if (p[0] == kStxV2) {
        headerLength = kHeaderLengthV2;
        if (available < headerLength)
            return {Verdict::NeedMore, headerLength};
        f.version = 2;
        f.incompatFlags = p[2];
        f.compatFlags = p[3];
        f.sequence = p[4];
        f.systemId = p[5];
        f.componentId = p[6];
        f.messageId = uint32_t(p[7]) | uint32_t(p[8]) << 8 | uint32_t(p[9]) << 16;
        if (f.incompatFlags & ~kIncompatSigned) {
            ++m_stats.unsupportedFlags;
            return {Verdict::Reject, 0};
        }
    } else {
        headerLength = kHeaderLengthV1;
        if (available < headerLength)
            return {Verdict::NeedMore, headerLength};
        f.version = 1;
        f.sequence = p[2];
        f.systemId = p[3];
        f.componentId = p[4];
        f.messageId = p[5];
    }
    f.payloadLength = p[1];
    f.info = m_dialect->find(f.messageId);
    if (!f.info) {
        ++m_stats.unknownMessage;
        return {Verdict::Reject, 0};
    }
    // A length the message cannot have ends a false start at once, before its bytes arrive:
    // MAVLink 2 trims trailing zeros but never grows a payload; MAVLink 1 sends the base fields.
    if (f.payloadLength > f.info->maxLength || (f.version == 1 && f.payloadLength < f.info->minLength)) {
        ++m_stats.badLength;
        return {Verdict::Reject, 0};
    }

    const size_t checked = headerLength + f.payloadLength; // checksum covers p[1 .. checked)
    const size_t total = checked + kChecksumLength + (f.isSigned() ? kSignatureLength : 0);
    if (available < total)
        return {Verdict::NeedMore, total};

    uint16_t crc = crcAccumulate(p + 1, checked - 1, kCrcInit);
    crc = crcAccumulate(f.info->crcExtra, crc);
    if (p[checked] != (crc & 0xFF) || p[checked + 1] != (crc >> 8)) {
        ++m_stats.badChecksum;
        return {Verdict::Reject, 0};
    }

    if (f.payloadLength >= f.info->maxLength) {
        f.payload = p + headerLength;
    } else {
        std::memcpy(m_payload.data(), p + headerLength, f.payloadLength);
        std::memset(m_payload.data() + f.payloadLength, 0, f.info->maxLength - f.payloadLength);
        f.payload = m_payload.data();
    }
    ++m_stats.framesAccepted;
    if (f.isSigned())
        ++m_stats.signedFrames;
    cb(ctx, f);
    return {Verdict::Accept, total};
}

} // namespace mavlink
