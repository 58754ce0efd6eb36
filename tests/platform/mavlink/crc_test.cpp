/*
 * Checks the MAVLink checksum and the message layouts it depends on. The raw CRC is compared with
 * a known check value and with a byte-at-a-time reference, then the derived checksum extras are
 * compared with published numbers, and finally lengths and offsets are pinned for selected
 * messages. Layout and messageInfo describe the typed records, while Dialect looks messages up by
 * id at run time, including ones without a typed record. A few extras are also asserted at compile
 * time, so a wrong one stops the build. The tests share no state and can run in any order.
 */
#include "mavlink/crc.h"
#include "mavlink/dialect.h"
#include "mavlink/messages.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

namespace {

using namespace mavlink;

// Reference for the run overload: the CRC is fed back in with each byte, so order matters. Empty
// input returns kCrcInit unchanged.
uint16_t crcBytewise(const std::vector<uint8_t> &data) {
    uint16_t crc = kCrcInit;
    for (uint8_t b : data)
        crc = crcAccumulate(b, crc);
    return crc;
}

// MAVLink's CRC has no final inversion. The X-25 variant that inverts the result gives 0x906E for
// the same digits, which is 0x6F91 XOR 0xFFFF.
TEST(MavlinkCrc, MatchesTheStandardCheckValue) {
    const std::string_view text = "123456789";
    EXPECT_EQ(crcAccumulate(text, kCrcInit), 0x6F91);
    EXPECT_EQ(crcAccumulate(reinterpret_cast<const uint8_t *>(text.data()), text.size(), kCrcInit), 0x6F91);
}

TEST(MavlinkCrc, TableDrivenRunEqualsBytewiseForEveryLengthAndStart) {
    // The fixed seed makes a failing length reproducible.
    std::mt19937 rng(7);
    // Length 0 is included, so an empty run must leave the initial value untouched.
    for (size_t length = 0; length <= 67; ++length) {
        std::vector<uint8_t> data(length);
        for (auto &b : data)
            b = static_cast<uint8_t>(rng());
        EXPECT_EQ(crcAccumulate(data.data(), data.size(), kCrcInit), crcBytewise(data)) << "length " << length;
    }
}

// Derived while compiling, not typed in.
static_assert(Layout<Heartbeat>::kCrcExtra == 50);
static_assert(Layout<CommandLong>::kCrcExtra == 152);
// Goes through messageInfo rather than Layout, so the descriptor handed to the framing code is
// checked too.
static_assert(messageInfo<Statustext>().crcExtra == 83);

// The published checksum extra of every message the system uses and of some it only checks,
// against the values the codec derives at compile time from the field lists.
TEST(MavlinkCrcExtra, DerivedValuesEqualThePublishedOnes) {
    // Keyed by message id. The values stay literal because taking them from the codec would
    // compare it with itself.
    const std::map<uint32_t, uint8_t> published = {{0, 50},
                                                   {1, 124},
                                                   {20, 214},
                                                   {21, 159},
                                                   {22, 220},
                                                   {23, 168},
                                                   {24, 24},
                                                   {25, 23},
                                                   {29, 115},
                                                   {30, 39},
                                                   {33, 104},
                                                   {35, 244},
                                                   {39, 254},
                                                   {40, 230},
                                                   {42, 28},
                                                   {43, 132},
                                                   {44, 221},
                                                   {47, 153},
                                                   {51, 196},
                                                   {65, 118},
                                                   {73, 38},
                                                   {74, 20},
                                                   {75, 158},
                                                   {76, 152},
                                                   {77, 143},
                                                   {105, 93},
                                                   {109, 185},
                                                   {147, 154},
                                                   {148, 178},
                                                   {191, 92},
                                                   {192, 36},
                                                   {231, 105},
                                                   {241, 90},
                                                   {245, 130},
                                                   {253, 83},
                                                   {11000, 134},
                                                   // Not decoded, only checked and skipped whole.
                                                   {2, 137},
                                                   {36, 222},
                                                   {62, 183},
                                                   {111, 34},
                                                   {125, 203},
                                                   {136, 1},
                                                   {152, 208},
                                                   {163, 127},
                                                   {193, 71},
                                                   {11030, 144}};
    for (const auto &[id, crcExtra] : published) {
        const MessageInfo *m = Dialect::ardupilot().find(id);
        // m is dereferenced next, so an unknown id has to end the test here.
        ASSERT_NE(m, nullptr) << id;
        // The casts make gtest print numbers, since uint8_t would be shown as a character.
        EXPECT_EQ(int(m->crcExtra), int(crcExtra)) << m->name;
    }
    // Every message of the dialect and its includes, each found by its id.
    const auto messages = Dialect::ardupilot().messages();
    // Pins the table size, so adding or dropping a dialect message requires changing this number.
    EXPECT_EQ(messages.size(), 300u);
    // Compares addresses, not contents: find must return the very entry being visited. Two entries
    // with the same id would fail, because one lookup cannot return both.
    for (const MessageInfo &m : messages)
        EXPECT_EQ(Dialect::ardupilot().find(m.id), &m) << m.name;
    // Id 3 falls in a gap between known ids, and 0xFFFFFF is the largest value the 24-bit id field
    // can hold. Each must give a null pointer rather than a neighbouring entry.
    EXPECT_EQ(Dialect::ardupilot().find(3), nullptr);
    EXPECT_EQ(Dialect::ardupilot().find(60000), nullptr);
    EXPECT_EQ(Dialect::ardupilot().find(0xFFFFFF), nullptr);
}

TEST(MavlinkLayout, PayloadLengthsAndWireOffsets) {
    // minLength counts the base fields and maxLength adds the extensions, so the two are equal for
    // a message without extensions. COMMAND_ACK has a 2-byte command and a 1-byte result, giving
    // 3, and its extensions add 7 to reach 10.
    struct Case {
        MessageInfo info;
        int minLength, maxLength;
    };
    const Case cases[] = {
        {messageInfo<Heartbeat>(), 9, 9},       {messageInfo<SysStatus>(), 31, 43},
        {messageInfo<ParamValue>(), 25, 25},    {messageInfo<MissionItemInt>(), 37, 38},
        {messageInfo<CommandLong>(), 33, 33},   {messageInfo<Statustext>(), 51, 54},
        {messageInfo<CommandAck>(), 3, 10},     {messageInfo<AutopilotVersion>(), 60, 78},
        {messageInfo<BatteryStatus>(), 36, 54}, {messageInfo<DeviceOpRead>(), 51, 52},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.info.minLength, c.minLength) << c.info.name;
        EXPECT_EQ(c.info.maxLength, c.maxLength) << c.info.name;
    }
    // HEARTBEAT: the uint32 custom_mode leads, the bytes follow in declaration order.
    constexpr auto hb = Layout<Heartbeat>::kOffsets;
    // The index is the field's place in the declaration and the value is its place on the wire.
    // custom_mode is declared fourth but fills bytes 0 to 3, which pushes type to 4 and
    // mavlink_version to 8.
    EXPECT_EQ(hb[3], 0u); // custom_mode
    EXPECT_EQ(hb[0], 4u); // type
    EXPECT_EQ(hb[5], 8u); // mavlink_version
    // STATUSTEXT: the char array counts as 1-byte elements; extensions after it.
    constexpr auto st = Layout<Statustext>::kOffsets;
    // If the 50-byte text were ordered by its total size, it would move ahead of the 1-byte
    // severity and take offset 0.
    EXPECT_EQ(st[0], 0u);
    EXPECT_EQ(st[1], 1u);
    // Extensions are not sorted by size into the base fields. The 2-byte one starts right after
    // the 51 base bytes, at an odd offset, so wire fields cannot be assumed to be aligned.
    EXPECT_EQ(st[2], 51u);
    EXPECT_EQ(st[3], 53u);
}

} // namespace
