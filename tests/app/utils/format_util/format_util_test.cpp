/*
 * Pins the texts and numbers that the formatting helpers return, mostly with tables of inputs and
 * expected results. The first tests turn autopilot and vehicle numbers into names, and the
 * combined software name builds on both numbers. The others cover packed version numbers, raw
 * bytes shown as text or hex, and the conversion of doubles to 64-bit integers. The helpers are
 * called directly and share no state here, so the tests can run in any order.
 */
#include "utils/format_util.h"
#include "utils/number_format_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

TEST(FormatUtil, AutopilotNames) {
    const char *names[] = {"Generic",
                           "Reserved",
                           "SLUGS",
                           "ArduPilot",
                           "OpenPilot",
                           "Generic Waypoints Only",
                           "Generic Waypoints and Simple Navigation",
                           "Generic Mission Full",
                           "Invalid",
                           "PPZ",
                           "UDB",
                           "FP",
                           "PX4",
                           "SMACCMPILOT",
                           "AUTOQUAD",
                           "ARMAZILA",
                           "AEROB",
                           "ASLUAV",
                           "SMARTAP",
                           "AIRRAILS"};
    // The position in the array is the autopilot number, so an entry inserted in the middle shifts
    // the names after it. The array has 20 entries, and the bound must grow with it.
    for (int n = 0; n < 20; ++n)
        EXPECT_EQ(FormatUtil::formatAutopilotType(n), names[n]) << n;
    // The first number past the table and a negative one both take the fallback, which shows the
    // number itself. An unchecked array index would read outside the table.
    EXPECT_EQ(FormatUtil::formatAutopilotType(20), "Unknown (20)");
    EXPECT_EQ(FormatUtil::formatAutopilotType(-1), "Unknown (-1)");
}

TEST(FormatUtil, VehicleTypeNames) {
    const char *names[] = {"Generic",
                           "ArduPlane",
                           "ArduCopter",
                           "Coaxial",
                           "Helicopter",
                           "Antenna Tracker",
                           "GCS",
                           "Airship",
                           "Free Balloon",
                           "Rocket",
                           "ArduRover",
                           "ArduRover (Boat)",
                           "ArduSub",
                           "Hexarotor",
                           "Octorotor",
                           "Tricopter",
                           "Flapping Wing",
                           "Kite",
                           "Onboard Controller",
                           "VTOL Duorotor",
                           "VTOL Quadrotor",
                           "VTOL Tiltrotor",
                           "VTOL Reserved2",
                           "VTOL Reserved3",
                           "VTOL Reserved4",
                           "VTOL Reserved5",
                           "Gimbal",
                           "ADSB",
                           "Parafoil",
                           "Dodecarotor"};
    // As with the autopilots, the position is the vehicle number: 30 entries for 0 to 29.
    for (int n = 0; n < 30; ++n)
        EXPECT_EQ(FormatUtil::formatVehicleType(n), names[n]) << n;
    EXPECT_EQ(FormatUtil::formatVehicleType(30), "Unknown (30)");
    EXPECT_EQ(FormatUtil::formatVehicleType(-3), "Unknown (-3)");
}

// The autopilot number picks the family, and the vehicle number picks the suffix within it. In the
// tables above, autopilot 3 is ArduPilot and 12 is PX4. A vehicle the family has no special name
// for gives the bare family name, and other autopilots fall back to the vehicle type name. The
// families differ in what they know: vehicle 19 is ArduPlane-VTOL under autopilot 3 but plain PX4
// under 12.
TEST(FormatUtil, SimpleSoftwareName) {
    struct Case {
        int type, autopilot;
        const char *name;
    };
    const Case cases[] = {
        // ArduPilot
        {1, 3, "ArduPlane"},
        {2, 3, "ArduCopter"},
        {4, 3, "ArduCopter-Heli"},
        {10, 3, "ArduRover"},
        {11, 3, "ArduRover"},
        {12, 3, "ArduSub"},
        {13, 3, "ArduCopter-Hexa"},
        {14, 3, "ArduCopter-Octa"},
        {15, 3, "ArduCopter-Tri"},
        {19, 3, "ArduPlane-VTOL"},
        {20, 3, "ArduPlane-VTOL"},
        {21, 3, "ArduPlane-VTOL"},
        {29, 3, "ArduCopter-Dodeca"},
        {3, 3, "ArduPilot"},
        {0, 3, "ArduPilot"},
        {99, 3, "ArduPilot"},
        // PX4
        {1, 12, "PX4-Plane"},
        {2, 12, "PX4-Copter"},
        {10, 12, "PX4-Rover"},
        {13, 12, "PX4-Hexa"},
        {14, 12, "PX4-Octa"},
        {20, 12, "PX4-VTOL"},
        {21, 12, "PX4-VTOL"},
        {19, 12, "PX4"},
        {4, 12, "PX4"},
        // anything else: the vehicle type name
        {2, 0, "ArduCopter"},
        {1, 8, "ArduPlane"},
        {40, 4, "Unknown (40)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatUtil::getSimpleSoftwareName(c.type, c.autopilot), c.name)
            << "type " << c.type << " autopilot " << c.autopilot;
}

TEST(FormatUtil, MavlinkVersionUsesTheTopThreeBytes) {
    // Zero as a whole means that no version is known, and it is tested before the bytes are split.
    EXPECT_EQ(FormatUtil::formatMavlinkVersion(0), "未知");
    // The bytes 4, 5, 7 and 255 are packed from the top down. The lowest one, 255, does not appear
    // in the text.
    EXPECT_EQ(FormatUtil::formatMavlinkVersion((4u << 24) | (5u << 16) | (7u << 8) | 255u), "4.5.7");
    // A top byte of 255 sets the highest bit, so the value has to be treated as unsigned, or the
    // first part could come out negative.
    EXPECT_EQ(FormatUtil::formatMavlinkVersion(0xFF000000u), "255.0.0");
    EXPECT_EQ(FormatUtil::formatMavlinkVersion(0x000000FFu), "0.0.0") << "byte 0 is dropped, not 'unknown'";
}

// All three functions stop at the first zero byte. parseGitHash and uid2ToString then return the
// bytes as text if each one is printable ASCII, from space to tilde, and as lowercase hex
// otherwise. bytesToHexString gives hex in either case. So {'g','i','t',0,0xFF} is "git" in the
// first two and "676974" in the last, and the 0xFF after the zero does not turn the text into hex.
TEST(FormatUtil, ByteTexts) {
    using Bytes = std::vector<uint8_t>;
    struct Case {
        const char *what;
        Bytes bytes;
        const char *printable; // parseGitHash and uid2ToString
        const char *hex;       // bytesToHexString
    };
    const Case cases[] = {
        {"ASCII hash", {'a', '1', 'b', '2', 'c', '3', 'd', '4'}, "a1b2c3d4", "6131623263336434"},
        {"binary up to the first 0", {0xAB, 0xCD, 0x00, 0xEF}, "abcd", "abcd"},
        {"leading zero digit", {0x01, 0xA0}, "01a0", "01a0"},
        {"second byte 0", {0x12, 0x00, 0x34}, "12", "12"},
        {"starts with 0", {0x00, 0x41}, "", ""},
        {"empty", {}, "", ""},
        {"ASCII stops at 0", {'g', 'i', 't', 0x00, 0xFF}, "git", "676974"},
        {"one byte out of range makes it hex", {'a', 0x7F}, "617f", "617f"},
        {"space and tilde are printable", {' ', '~'}, " ~", "207e"},
    };
    for (const Case &c : cases) {
        // Names the failing row in the output, since the three checks below otherwise show just
        // the texts.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FormatUtil::parseGitHash(c.bytes), c.printable);
        EXPECT_EQ(FormatUtil::uid2ToString(c.bytes), c.printable);
        EXPECT_EQ(FormatUtil::bytesToHexString(c.bytes), c.hex);
    }
}

} // namespace

// Converting a double outside the integer's range is undefined in C++, so the function has to
// clamp before it casts. NaN has no nearest integer and gives 0. The rows around 2^63 matter most:
// kMax itself is not exact as a double and rounds up to 2^63, so a plain "greater than kMax" test
// would let 2^63 through. Doubles just below 2^63 are 1024 apart, which makes 9223372036854774784
// the largest that fits.
TEST(NumberFormatUtil, TruncToIntIsTowardZeroAndClamped) {
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    const struct {
        double in;
        qint64 out;
    } cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {-0.5, 0},
        {65535.0, 65535},
        {std::nan(""), 0},
        {INFINITY, kMax},
        {-INFINITY, kMin},
        {1e300, kMax},
        {-1e300, kMin},
        {9223372036854775808.0, kMax},                  // 2^63: one past the range
        {-9223372036854775808.0, kMin},                 // -2^63: still in range
        {9223372036854774784.0, 9223372036854774784LL}, // the largest double below 2^63
    };
    for (const auto &c : cases)
        EXPECT_EQ(NumberFormatUtil::truncToInt(c.in), c.out) << c.in;
}
