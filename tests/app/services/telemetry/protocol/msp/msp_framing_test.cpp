/*
 * Checks MSP framing in both directions: the serializer against fixed bytes, and the parser
 * against streams that are split, joined, damaged or cut short. The fixture's parser hands each
 * accepted packet to a callback that copies it into received, which the tests then inspect. One
 * parser serves a whole test, so every case also depends on the earlier ones leaving it ready for
 * a new frame.
 */
#include "app/services/telemetry/protocol/protocol_fixture.h"

#include "services/telemetry/protocol/msp/msp_packet.h"
#include "services/telemetry/protocol/msp/msp_parser.h"

#include <gtest/gtest.h>

#include <vector>

using namespace testproto;

namespace {

// Holds a copy of the packet's contents, because the parser reuses its packet for the next frame.
struct Received {
    MspPacketType type;
    int function;
    QByteArray payload; // the valid bytes
    bool restZero;      // the bytes after the payload are zeros
};

class MspFramingTest : public ::testing::Test {
protected:
    MspParser parser{[this](const MspPacket &p) {
        const auto *begin = p.payload.data();
        // The payload buffer is larger than the valid part, so the bytes from payloadSize to its
        // end are checked for leftovers.
        bool zeros = std::all_of(begin + p.payloadSize, begin + p.payload.size(), [](uint8_t b) { return b == 0; });
        received.push_back(
            {p.type, p.function, QByteArray(reinterpret_cast<const char *>(begin), p.payloadSize), zeros});
    }};
    std::vector<Received> received;
};

TEST(MspSerializer, GoldenRequestFrames) {
    EXPECT_EQ(MspPacketSerializer::serializeCommand(101, {}),
              bytes({0x24, 0x58, 0x3C, 0x00, 0x65, 0x00, 0x00, 0x00, 0xCA}));
    // 8194 is 0x2002, sent low byte first as 02 20.
    EXPECT_EQ(MspPacketSerializer::serializeCommand(8194, {}),
              bytes({0x24, 0x58, 0x3C, 0x00, 0x02, 0x20, 0x00, 0x00, 0xB8}));
    EXPECT_EQ(MspPacketSerializer::serializePacket(MspPacket(MspPacketType::command, 101)),
              MspPacketSerializer::serializeCommand(101, {}));
    // A packet of any other type is written as a response; the flag is written as it stands.
    MspPacket p(MspPacketType::unknown, 0x1234, bytes({1, 2, 3}));
    p.flag = 7;
    const QByteArray frame = MspPacketSerializer::serializePacket(p);
    EXPECT_EQ(frame.left(8), bytes({'$', 'X', '>', 7, 0x34, 0x12, 3, 0}));
    EXPECT_EQ(frame.mid(8, 3), bytes({1, 2, 3}));
    // The CRC covers the flag, code, size and payload, here 1 + 2 + 2 + 3 = 8 bytes from offset 3;
    // the three mark bytes are left out.
    EXPECT_EQ(uint8_t(frame.back()), Crc8::calculate(frame.mid(3, 8)));
}

TEST_F(MspFramingTest, FrameSplitAtEveryPointDecodesOnce) {
    const QByteArray frame = mspResponse(108, bytes({0x85, 0xFF, 45, 0, 0x0E, 0x01}));
    // Both ends are included, so one of the two chunks is empty at split 0 and at the full size.
    for (int split = 0; split <= frame.size(); ++split) {
        received.clear();
        parser.processData(QByteArray("noise") + frame.left(split));
        parser.processData(frame.mid(split));
        ASSERT_EQ(received.size(), 1u) << "split at " << split;
        EXPECT_EQ(received[0].type, MspPacketType::response);
        EXPECT_EQ(received[0].function, 108);
        EXPECT_EQ(received[0].payload, bytes({0x85, 0xFF, 45, 0, 0x0E, 0x01}));
        EXPECT_EQ(parser.state(), MspState::idle);
    }
}

TEST_F(MspFramingTest, SeveralFramesAndEmptyPayloads) {
    // The long payload comes first on purpose: the empty frame after it would expose any of its
    // 0x07 bytes left in the buffer.
    parser.processData(mspResponse(8194, QByteArray(30, '\x07')) + mspResponse(101, {}) +
                       MspPacketSerializer::serializeCommand(102, bytes({9})));
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].function, 8194);
    EXPECT_EQ(received[0].payload, QByteArray(30, '\x07'));
    EXPECT_EQ(received[1].function, 101);
    EXPECT_TRUE(received[1].payload.isEmpty());
    EXPECT_TRUE(received[1].restZero) << "the reused packet carries no bytes of the frame before";
    EXPECT_EQ(received[2].type, MspPacketType::command);
    EXPECT_EQ(received[2].payload, bytes({9}));
}

TEST_F(MspFramingTest, RefusedFramesLeaveTheParserUsable) {
    const QByteArray good = mspResponse(109, bytes({1, 2, 3, 4, 5, 6}));
    QByteArray badCrc = mspResponse(109, bytes({1}));
    // XOR with a non-zero value is certain to change the CRC byte.
    badCrc[badCrc.size() - 1] = static_cast<char>(badCrc.back() ^ 0x5A);
    // Size field 300: more than the payload holds. Its body may even look like a frame header.
    QByteArray oversized = bytes({'$', 'X', '>', 0, 0x65, 0x00}) + le16(300) + QByteArray(300, '\x11');
    const QByteArray errorMark = bytes({'$', 'X', '!', 0, 0x65, 0, 0, 0, 0});
    const QByteArray v1 = bytes({'$', 'M', '>', 0, 101, 101});
    // The second dollar is taken as a wrong second mark byte, not as a new start, so the intact
    // 101 frame behind it is lost as well.
    const QByteArray doubledDollar = QByteArray("$") + mspResponse(101, bytes({1}));

    for (const QByteArray &refused : {badCrc, oversized, errorMark, v1, doubledDollar}) {
        received.clear();
        parser.processData(refused + good);
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].function, 109);
        // The payload starts at offset 8, after three mark bytes, the flag, the code and the size.
        EXPECT_EQ(received[0].payload, good.mid(8, 6));
    }
    // The largest payload that fits is accepted.
    received.clear();
    // 256 is the upper limit.
    parser.processData(mspResponse(102, QByteArray(256, '\x42')));
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].payload.size(), 256);
}

TEST_F(MspFramingTest, ResetDropsAHalfFrame) {
    const QByteArray frame = mspResponse(101, bytes({1, 2}));
    // Six bytes end just after the function code, before the size.
    parser.processData(frame.left(6));
    parser.reset();
    // Without the reset these bytes would complete the frame; now they are skipped, as no header
    // precedes them.
    parser.processData(frame.mid(6));
    EXPECT_TRUE(received.empty());
    parser.processData(frame);
    EXPECT_EQ(received.size(), 1u);
}

} // namespace
