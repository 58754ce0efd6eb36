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
    return concat({bytesOf(kHeartbeatV2),
                   {0x00, 0x13, 0xFD, 0x01},
                   bytesOf(kSysStatusV2Short),
                   bytesOf(kParamValueV1),
                   {0xFE},
                   bytesOf(kAttitudeV2Signed),
                   bytesOf(kMissionItemIntV2Full),
                   {0xFD, 0xFD, 0xFE, 0x05},
                   bytesOf(kCommandLongV2Full),
                   bytesOf(kHeartbeatV1)});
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
    unknownId[7] = 3; // no message of the dialect has id 3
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
    // A stray start byte announcing a 200-byte HEARTBEAT: no HEARTBEAT is that long, so the frames
    // it "covers" are found at once.
    Bytes stream = concat({{0xFD, 200, 0, 0, 0, 1, 1, 0, 0, 0}, bytesOf(kHeartbeatV2), bytesOf(kParamValueV2)});
    stream.resize(stream.size() + 190, 0xAA);
    stream = concat({stream, bytesOf(kCommandLongV2Full)});
    for (size_t block : {stream.size(), size_t(7), size_t(1)}) {
        Parser parser;
        std::vector<CapturedFrame> frames;
        for (size_t pos = 0; pos < stream.size(); pos += block)
            captureInto(frames, parser, std::span(stream).subspan(pos, std::min(block, stream.size() - pos)));
        EXPECT_EQ(ids(frames), (std::vector<uint32_t>{0, 22, 76})) << "block " << block;
        EXPECT_EQ(parser.stats().badLength, 1u);
    }
}

// A frame of any dialect message, with this payload (zero-filled to the message's length).
Bytes dialectFrame(uint32_t id, Bytes payload, uint8_t sequence = 7) {
    const MessageInfo *info = Dialect::ardupilot().find(id);
    EXPECT_NE(info, nullptr) << id;
    payload.resize(info->maxLength, 0);
    const EncodedFrame f = frameV2({sequence, 1, 1}, *info, payload.data(), payload.size(), PayloadLength::Full);
    return Bytes(f.bytes.begin(), f.bytes.begin() + f.size);
}

// A frame whose id no dialect knows (checksum over nothing it could check).
Bytes foreignFrame(Bytes payload) {
    Bytes f = {0xFD, uint8_t(payload.size()), 0, 0, 9, 1, 1, 0x60, 0xEA, 0x00}; // id 60000
    f.insert(f.end(), payload.begin(), payload.end());
    f.insert(f.end(), {0x12, 0x34});
    return f;
}

TEST(MavlinkParser, EveryFrameArrivesWithItsLastByteWhateverHidesInsideOthers) {
    // False frame starts inside messages the system does not decode (servo outputs, navigation
    // output, AHRS, time sync, ESC telemetry): a MAVLink 1 ATTITUDE header, a MAVLink 2 ATTITUDE
    // header, a longest-possible length. Those messages are checked and consumed whole, so
    // nothing inside them is ever taken for a frame start, and no real frame waits behind them.
    const Bytes v1Attitude = {0xFE, 28, 3, 1, 1, 30};
    const Bytes v2Attitude = {0xFD, 28, 0, 0, 3, 1, 1, 30, 0, 0};
    const Bytes longest = {0xFD, 255, 0, 0, 3, 1, 1, 0x61, 0x01, 0x00}; // id 353, any length
    struct Case {
        const char *name;
        std::vector<Bytes> parts;  // frames and junk, in stream order
        std::vector<uint32_t> ids; // frames delivered
    };
    const Case cases[] = {
        {"v1 start inside SERVO_OUTPUT_RAW",
         {dialectFrame(36, concat({{1, 2}, v1Attitude})), bytesOf(kHeartbeatV2), bytesOf(kParamValueV2)},
         {36, 0, 22}},
        {"v2 start inside NAV_CONTROLLER_OUTPUT",
         {dialectFrame(62, concat({{9}, v2Attitude})), bytesOf(kAttitudeV2Signed), bytesOf(kHeartbeatV1)},
         {62, 30, 0}},
        {"several inside AHRS and TIMESYNC",
         {bytesOf(kSysStatusV2Short), dialectFrame(163, concat({v1Attitude, v2Attitude})),
          dialectFrame(111, concat({v2Attitude})), bytesOf(kCommandLongV2Full)},
         {1, 163, 111, 76}},
        {"longest length inside ESC_TELEMETRY_1_TO_4",
         {dialectFrame(11030, concat({{0, 0, 0}, longest})), bytesOf(kMissionItemIntV2Full)},
         {11030, 73}},
        {"a message no dialect knows, then junk",
         {foreignFrame({1, 2, 3, 0xFE, 200, 0, 0, 0, 0}), {0x00, 0xFE}, bytesOf(kHeartbeatV2), bytesOf(kParamValueV1)},
         {0, 22}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Bytes stream;
        std::vector<size_t> ends; // stream length at which each delivered frame is complete
        for (const Bytes &part : c.parts) {
            stream.insert(stream.end(), part.begin(), part.end());
            if (part.size() > 8 && (part[0] == 0xFD || part[0] == 0xFE) && part[7] != 0x60)
                ends.push_back(stream.size());
        }
        ASSERT_EQ(ends.size(), c.ids.size());

        EXPECT_EQ(ids(parseAll(stream)), c.ids) << "in one block";
        Parser parser;
        std::vector<CapturedFrame> frames;
        std::vector<size_t> deliveredAt;
        for (size_t i = 0; i < stream.size(); ++i) {
            const size_t before = frames.size();
            captureInto(frames, parser, std::span(stream).subspan(i, 1));
            for (size_t k = before; k < frames.size(); ++k)
                deliveredAt.push_back(i + 1);
        }
        EXPECT_EQ(ids(frames), c.ids) << "byte by byte";
        EXPECT_EQ(deliveredAt, ends) << "each with its last byte";
        EXPECT_EQ(parser.pendingBytes(), 0u);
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
