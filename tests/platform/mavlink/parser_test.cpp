#include "frame_capture.h"
#include "golden_frames.h"

#include "mavlink/messages.h"
#include "mavlink/serializer.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

using namespace mavlink;
using Bytes = std::vector<uint8_t>;

template <size_t N>
Bytes bytesOf(const uint8_t (&a)[N]) {
    return Bytes(a, a + N);
}

Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<uint32_t> ids(const std::vector<CapturedFrame> &frames) {
    std::vector<uint32_t> out;
    for (const auto &f : frames)
        out.push_back(f.header.messageId);
    return out;
}

// A stream of every golden frame with junk between some of them.
Bytes mixedStream() {
    return concat({bytesOf(kHeartbeatV2), {0x00, 0x13, 0xFD, 0x01}, bytesOf(kSysStatusV2Short),
                   bytesOf(kParamValueV1), {0xFE}, bytesOf(kAttitudeV2Signed), bytesOf(kMissionItemIntV2Full),
                   {0xFD, 0xFD, 0xFE, 0x05}, bytesOf(kCommandLongV2Full), bytesOf(kHeartbeatV1)});
}
const std::vector<uint32_t> kMixedIds = {0, 1, 22, 30, 73, 76, 0};

TEST(MavlinkParser, SameFramesWhateverTheBlockBoundaries) {
    const Bytes stream = mixedStream();
    const auto whole = parseAll(stream);
    ASSERT_EQ(ids(whole), kMixedIds);

    // Every split into two blocks, byte-by-byte feeding and random block sizes.
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        Parser parser;
        std::vector<CapturedFrame> frames;
        captureInto(frames, parser, std::span(stream).first(cut));
        captureInto(frames, parser, std::span(stream).subspan(cut));
        ASSERT_EQ(ids(frames), kMixedIds) << "cut at " << cut;
        EXPECT_EQ(frames[3].payload, whole[3].payload);
    }
    std::mt19937 rng(11);
    for (int round = 0; round < 50; ++round) {
        Parser parser;
        std::vector<CapturedFrame> frames;
        size_t pos = 0;
        while (pos < stream.size()) {
            const size_t n = std::min<size_t>(stream.size() - pos, rng() % (round < 10 ? 2 : 40) + 1);
            captureInto(frames, parser, std::span(stream).subspan(pos, n));
            pos += n;
        }
        ASSERT_EQ(ids(frames), kMixedIds);
        EXPECT_EQ(parser.pendingBytes(), 0u);
    }
}

TEST(MavlinkParser, RejectedFramesAreCountedAndNeverDelivered) {
    Bytes badCrc = bytesOf(kHeartbeatV2);
    badCrc[badCrc.size() - 1] ^= 0x01;
    Bytes unknownId = bytesOf(kHeartbeatV2);
    unknownId[7] = 2; // SYSTEM_TIME: not in the dialect
    Bytes unknownFlag = bytesOf(kHeartbeatV2);
    unknownFlag[2] = 0x02;
    Bytes shortV1 = bytesOf(kHeartbeatV1);
    shortV1[1] = 8; // a MAVLink 1 HEARTBEAT carries all 9 bytes
    Bytes corruptPayload = bytesOf(kParamValueV2);
    corruptPayload[20] ^= 0x20;

    struct Case {
        const char *what;
        Bytes frame;
        uint64_t ParserStats::*counter;
    };
    const Case cases[] = {
        {"checksum", badCrc, &ParserStats::badChecksum},
        {"unknown id", unknownId, &ParserStats::unknownMessage},
        {"incompatibility flag", unknownFlag, &ParserStats::unsupportedFlags},
        {"short MAVLink 1 payload", shortV1, &ParserStats::badLength},
        {"payload bit flip", corruptPayload, &ParserStats::badChecksum},
    };
    for (const Case &c : cases) {
        Parser parser;
        std::vector<CapturedFrame> frames;
        captureInto(frames, parser, concat({c.frame, bytesOf(kParamValueV1)}));
        ASSERT_EQ(ids(frames), std::vector<uint32_t>{22}) << c.what;
        EXPECT_EQ(parser.stats().*(c.counter), 1u) << c.what;
        EXPECT_EQ(parser.stats().framesAccepted, 1u) << c.what;
    }
}

TEST(MavlinkParser, ResynchronisesInsideAFalseStartsClaimedLength) {
    // A stray start byte announcing a 200-byte payload: the valid frames it "covers" are still
    // found once the false frame fails its checksum.
    Bytes stream = concat({{0xFD, 200, 0, 0, 0, 1, 1, 0, 0, 0}, bytesOf(kHeartbeatV2), bytesOf(kParamValueV2)});
    stream.resize(stream.size() + 190, 0xAA);
    stream = concat({stream, bytesOf(kCommandLongV2Full)});
    for (size_t block : {stream.size(), size_t(7), size_t(1)}) {
        Parser parser;
        std::vector<CapturedFrame> frames;
        for (size_t pos = 0; pos < stream.size(); pos += block)
            captureInto(frames, parser, std::span(stream).subspan(pos, std::min(block, stream.size() - pos)));
        EXPECT_EQ(ids(frames), (std::vector<uint32_t>{0, 22, 76})) << "block " << block;
        EXPECT_EQ(parser.stats().badChecksum, 1u);
    }
}

TEST(MavlinkParser, PendingFrameWaitsForItsTail) {
    Parser parser;
    std::vector<CapturedFrame> frames;
    const Bytes f = bytesOf(kMissionItemIntV2Full);
    captureInto(frames, parser, std::span(f).first(f.size() - 1));
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(parser.pendingBytes(), f.size() - 1);
    captureInto(frames, parser, std::span(f).last(1));
    EXPECT_EQ(frames.size(), 1u);
    EXPECT_EQ(parser.pendingBytes(), 0u);
}

// Every record type: random payload bytes, framed at full and truncated length, parsed back and
// re-encoded must give the same payload (offsets, lengths and checksum extras agree).
template <typename M>
void roundTrip(std::mt19937 &rng) {
    constexpr size_t n = Layout<M>::kMaxLength;
    for (int round = 0; round < 20; ++round) {
        std::array<uint8_t, n> payload{};
        for (auto &b : payload)
            b = static_cast<uint8_t>(rng());
        if (round % 2) // zero tail: exercises truncation into extensions and base fields
            std::fill(payload.begin() + rng() % n, payload.end(), 0);
        for (PayloadLength mode : {PayloadLength::Full, PayloadLength::Truncated}) {
            const EncodedFrame frame = frameV2({1, 2, 3}, messageInfo<M>(), payload.data(), n, mode);
            const auto frames = parseAll(frame.view());
            ASSERT_EQ(frames.size(), 1u) << M::kName;
            std::array<uint8_t, n> again{};
            encodePayload(decodeCaptured<M>(frames[0]), again.data());
            EXPECT_EQ(again, payload) << M::kName;
        }
    }
}

template <typename... M>
void roundTripAll(MessageList<M...>, std::mt19937 &rng) {
    (roundTrip<M>(rng), ...);
}

TEST(MavlinkCodec, EveryMessageRoundTrips) {
    std::mt19937 rng(3);
    roundTripAll(KnownMessages{}, rng);
}

} // namespace
