// Frames packed by hand outside this codec (make_golden_frames.py, with the published checksum
// extras): the parser must accept and decode them, the serialiser must reproduce them byte for byte.
#include "frame_capture.h"
#include "golden_frames.h"

#include "mavlink/messages.h"
#include "mavlink/serializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using namespace mavlink;

// Deducing N from the array reference keeps the golden frame's exact length, which a plain pointer
// would lose. The span owns nothing, so the array must outlive it.
template <size_t N>
std::span<const uint8_t> bytes(const uint8_t (&a)[N]) {
    return {a, N};
}

// strnlen stops at the first NUL or at N, so a name that fills the whole field is not read past
// its end. "FLTMODE_CH" comes back as 10 characters without its zero padding.
template <size_t N>
std::string text(const std::array<char, N> &a) {
    return std::string(a.data(), strnlen(a.data(), N));
}

// Each call parses with a new Parser, so no pending bytes carry over from an earlier frame.
// EXPECT_EQ records a wrong count but lets execution continue, hence the default frame instead of
// calling front() on an empty vector.
CapturedFrame single(std::span<const uint8_t> frame) {
    const auto frames = parseAll(frame);
    EXPECT_EQ(frames.size(), 1u);
    return frames.empty() ? CapturedFrame{} : frames.front();
}

// std::span has no operator==, so both sides are copied into vectors; on a mismatch gtest can then
// print the bytes.
void expectSameBytes(const EncodedFrame &encoded, std::span<const uint8_t> golden) {
    EXPECT_EQ(std::vector<uint8_t>(encoded.view().begin(), encoded.view().end()),
              std::vector<uint8_t>(golden.begin(), golden.end()));
}

// These values must stay equal to those checked after decoding kHeartbeatV2, because encoding this
// record has to reproduce that frame.
Heartbeat goldenHeartbeat() {
    Heartbeat m;
    m.type = 1;
    m.autopilot = 3;
    m.base_mode = 0x81;
    m.custom_mode = 5;
    m.system_status = 4;
    m.mavlink_version = 3;
    return m;
}

TEST(MavlinkGolden, HeartbeatInBothVersions) {
    const CapturedFrame v2 = single(bytes(kHeartbeatV2));
    EXPECT_EQ(v2.header.version, 2);
    EXPECT_EQ(v2.header.sequence, 42);
    EXPECT_EQ(v2.header.systemId, 1);
    EXPECT_EQ(v2.header.componentId, 1);
    EXPECT_EQ(v2.header.messageId, 0u);
    const CapturedFrame v1 = single(bytes(kHeartbeatV1));
    EXPECT_EQ(v1.header.version, 1);
    EXPECT_EQ(v1.header.sequence, 43);
    // Both protocol versions carry the same field values, so one set of checks serves both
    // captures.
    for (const CapturedFrame *c : {&v2, &v1}) {
        const auto m = decodeCaptured<Heartbeat>(*c);
        EXPECT_EQ(m.type, 1);
        EXPECT_EQ(m.autopilot, 3);
        EXPECT_EQ(m.base_mode, 0x81);
        EXPECT_EQ(m.custom_mode, 5u);
        EXPECT_EQ(m.system_status, 4);
        EXPECT_EQ(m.mavlink_version, 3);
    }
    // Sequence, system and component are part of the frame and covered by its checksum, so they
    // repeat the header values checked above.
    expectSameBytes(encodeV2(goldenHeartbeat(), {42, 1, 1}), bytes(kHeartbeatV2));
}

TEST(MavlinkGolden, SysStatusTruncatedPayloadsReadAsZero) {
    const auto full = decodeCaptured<SysStatus>(single(bytes(kSysStatusV2)));
    EXPECT_EQ(full.onboard_control_sensors_health, 0x0Bu);
    EXPECT_EQ(full.load, 523);
    EXPECT_EQ(full.voltage_battery, 16800);
    EXPECT_EQ(full.current_battery, 1000);
    EXPECT_EQ(full.errors_count4, 7);
    EXPECT_EQ(full.battery_remaining, 50);
    EXPECT_EQ(full.onboard_control_sensors_health_extended, 0u);

    // Truncation here cut into the base fields: 18 bytes on the wire, the rest reads as zero.
    EXPECT_EQ(kSysStatusV2Short[1], 18);
    // payloadLength keeps the 18 bytes seen on the wire, while the captured payload has the
    // message's full length. That is why the fields beyond byte 18 can be decoded at all.
    const CapturedFrame c = single(bytes(kSysStatusV2Short));
    EXPECT_EQ(c.header.payloadLength, 18);
    const auto shortened = decodeCaptured<SysStatus>(c);
    EXPECT_EQ(shortened.voltage_battery, 16800);
    EXPECT_EQ(shortened.current_battery, -250);
    EXPECT_EQ(shortened.battery_remaining, 0);
    EXPECT_EQ(shortened.errors_count4, 0);

    // Starting from the decoded record carries over the fields this test does not check, which the
    // byte comparison still covers.
    SysStatus m = full;
    expectSameBytes(encodeV2(m, {0, 1, 1}), bytes(kSysStatusV2));
    // Three uint32 fields take 12 bytes, then load, voltage_battery and current_battery take 6.
    // With the later fields zero, -250 (bytes 06 FF) ends in the last nonzero byte, so truncation
    // stops at 18.
    m.current_battery = -250;
    m.errors_count4 = 0;
    m.battery_remaining = 0;
    expectSameBytes(encodeV2(m, {1, 1, 1}), bytes(kSysStatusV2Short));
}

TEST(MavlinkGolden, ParamValue) {
    const auto v2 = decodeCaptured<ParamValue>(single(bytes(kParamValueV2)));
    EXPECT_EQ(text(v2.param_id), "FLTMODE_CH");
    EXPECT_EQ(v2.param_value, 8.0f);
    EXPECT_EQ(v2.param_type, 2);
    EXPECT_EQ(v2.param_count, 950);
    EXPECT_EQ(v2.param_index, 17);
    // param_type is the last payload byte and is 2 here, so truncation removes nothing and all 25
    // bytes are sent.
    expectSameBytes(encodeV2(v2, {7, 1, 1}), bytes(kParamValueV2));

    // A 16-character name fills the field without a terminating NUL.
    const auto v1 = decodeCaptured<ParamValue>(single(bytes(kParamValueV1)));
    // The explicit length keeps std::string from searching for a terminator beyond the array.
    EXPECT_EQ(std::string(v1.param_id.data(), 16), "SERIAL1_PROTOCOL");
    EXPECT_EQ(v1.param_value, -1.5f);
    EXPECT_EQ(v1.param_count, 1200);
    EXPECT_EQ(v1.param_index, 1199);
    EXPECT_EQ(v1.param_type, 9);
}

TEST(MavlinkGolden, MissionItemIntAtFullLength) {
    const CapturedFrame c = single(bytes(kMissionItemIntV2Full));
    EXPECT_EQ(c.header.payloadLength, 38);
    const auto m = decodeCaptured<MissionItemInt>(c);
    EXPECT_EQ(m.param2, 2.0f);
    // NaN compares unequal to itself, so EXPECT_EQ could not check this field. The byte comparison
    // below also requires its bit pattern to survive decoding and encoding.
    EXPECT_TRUE(std::isnan(m.param4));
    EXPECT_EQ(m.x, -338651234);
    EXPECT_EQ(m.y, 1512345678);
    EXPECT_EQ(m.z, 120.5f);
    EXPECT_EQ(m.seq, 3);
    EXPECT_EQ(m.command, 16);
    EXPECT_EQ(m.target_system, 1);
    EXPECT_EQ(m.target_component, 0);
    EXPECT_EQ(m.frame, 3);
    EXPECT_EQ(m.current, 0);
    EXPECT_EQ(m.autocontinue, 1);
    EXPECT_EQ(m.mission_type, 0);
    expectSameBytes(encodeV2(m, {0, 255, 0}, PayloadLength::Full), bytes(kMissionItemIntV2Full));
    // The MAVLink 2 rule drops the zero mission_type byte.
    EXPECT_EQ(encodeV2(m, {0, 255, 0}).size, sizeof(kMissionItemIntV2Full) - 1);
}

TEST(MavlinkGolden, CommandLongAtFullLength) {
    const auto m = decodeCaptured<CommandLong>(single(bytes(kCommandLongV2Full)));
    EXPECT_EQ(m.command, 400);
    EXPECT_EQ(m.param1, 1.0f);
    EXPECT_EQ(m.param2, 0.0f);
    EXPECT_EQ(m.target_system, 1);
    EXPECT_EQ(m.confirmation, 0);
    expectSameBytes(encodeV2(m, {0, 255, 0}, PayloadLength::Full), bytes(kCommandLongV2Full));
    // Truncated, the frame ends after target_system (component and confirmation are 0).
    const EncodedFrame t = encodeV2(m, {0, 255, 0});
    // Byte 1 of a MAVLink 2 frame is the payload length: 33 bytes less the two trailing zeros
    // gives 31.
    EXPECT_EQ(t.bytes[1], 31);
    const auto back = decodeCaptured<CommandLong>(single(t.view()));
    EXPECT_EQ(back.command, 400);
    EXPECT_EQ(back.target_system, 1);
}

// The heartbeat directly behind the signed frame shows that the signature is consumed to its exact
// end: with a wrong length the next start byte would be missed or bytes would be counted as
// skipped.
TEST(MavlinkGolden, SignedFrameIsAcceptedAndItsSignatureSkipped) {
    std::vector<uint8_t> stream(std::begin(kAttitudeV2Signed), std::end(kAttitudeV2Signed));
    stream.insert(stream.end(), std::begin(kHeartbeatV2), std::end(kHeartbeatV2));
    // The parser is held here rather than inside parseAll because its statistics are read
    // afterwards.
    Parser parser;
    std::vector<CapturedFrame> frames;
    captureInto(frames, parser, stream);
    // ASSERT, not EXPECT, since both elements are indexed below.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_TRUE(frames[0].header.isSigned());
    const auto att = decodeCaptured<Attitude>(frames[0]);
    EXPECT_EQ(att.time_boot_ms, 123456u);
    EXPECT_EQ(att.roll, 0.5f);
    EXPECT_EQ(att.pitch, -0.25f);
    EXPECT_EQ(att.yawspeed, 0.125f);
    EXPECT_EQ(frames[1].header.messageId, 0u);
    EXPECT_EQ(parser.stats().signedFrames, 1u);
    EXPECT_EQ(parser.stats().bytesSkipped, 0u);
}

} // namespace
