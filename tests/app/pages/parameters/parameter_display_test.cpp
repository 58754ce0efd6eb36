/*
 * Checks how a parameter's value and documented range become text. The metadata entry decides the
 * kind, and the kind decides the format: a label for an enum, an integer for a bitmask, a plain
 * number otherwise. A null entry, meaning no documentation, is treated as a number.
 */
#include "data/parameter_metadata.h"
#include "pages/parameters/parameter_display.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

constexpr ParameterMetadataValue kProtocols[] = {{-1, "None"}, {1, "MAVLink1"}, {2, "MAVLink2"}};
constexpr ParameterMetadataBit kBits[] = {{0, "Fast"}, {1, "Medium"}, {2, "Compass"}};
// The 3 is the length of kProtocols, given by hand because the entry holds only a pointer; a row
// added to the table needs a new count here. The same goes for kBits below.
constexpr ParameterMetadataEntry kEnum{"SERIAL1_PROTOCOL", "Protocol", 0, 0, nullptr, kProtocols, 3, nullptr, 0, true};
constexpr ParameterMetadataEntry kMask{"LOG_BITMASK", "Log bits", 0, 0, nullptr, nullptr, 0, kBits, 3, false};
constexpr ParameterMetadataEntry kPlain{"THR_MAX", "Throttle", 0, 100, "percent", nullptr, 0, nullptr, 0, false};

struct TextCase {
    const char *what;
    double value;
    const ParameterMetadataEntry *entry;
    const char *text;
};

TEST(ParameterCardText, ValueChip) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // An enum value is cut to a whole number before the lookup, so 2.7 finds key 2; without a
    // label it falls back to "5.0". A bitmask beyond 64 bits stops at the largest signed value.
    // Plain numbers show no decimals when whole and two otherwise, so 12.345 gives "12.35".
    const TextCase cases[] = {
        {"enum with a label", 2.0, &kEnum, "MAVLink2"},
        {"enum, negative key", -1.0, &kEnum, "None"},
        {"enum without a label", 5.0, &kEnum, "5.0"},
        {"enum, fraction truncated toward zero", 2.7, &kEnum, "MAVLink2"},
        {"enum, not a number", nan, &kEnum, "NaN"},
        {"bitmask 0", 0.0, &kMask, "0 (None)"},
        {"bitmask 7", 7.0, &kMask, "7"},
        {"bitmask with unnamed bits", 65535.0, &kMask, "65535"},
        {"bitmask, huge", 1e300, &kMask, "9223372036854775807"},
        {"plain fraction", 12.345, &kPlain, "12.35"},
        {"plain, two decimals kept", 1.5, &kPlain, "1.50"},
        {"plain whole", 100.0, &kPlain, "100"},
        {"plain negative whole", -1.0, nullptr, "-1"},
        {"no documentation", 0.25, nullptr, "0.25"},
        {"not a number", nan, nullptr, "NaN"},
        {"infinity", -inf, nullptr, "-Infinity"},
        {"huge", 1e300, nullptr, "1e+300"},
    };
    for (const TextCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ParameterDisplay::valueText(c.value, c.entry), QString::fromUtf8(c.text));
    }
}

TEST(ParameterCardText, KindAndRange) {
    EXPECT_EQ(ParameterDisplay::kindOf(&kEnum), ParameterDisplay::Kind::Enum);
    EXPECT_EQ(ParameterDisplay::kindOf(&kMask), ParameterDisplay::Kind::Bitmask);
    EXPECT_EQ(ParameterDisplay::kindOf(&kPlain), ParameterDisplay::Kind::Number);
    EXPECT_EQ(ParameterDisplay::kindOf(nullptr), ParameterDisplay::Kind::Number);

    // Range bounds keep at least one decimal, unlike the value text, where 100 has none.
    EXPECT_EQ(ParameterDisplay::rangeText(10, 500), QStringLiteral("(10.0 - 500.0)"));
    EXPECT_EQ(ParameterDisplay::rangeText(-0.5, 2.25), QStringLiteral("(-0.5 - 2.25)"));
    EXPECT_EQ(ParameterDisplay::rangeText(0, 100), QString()); // one bound zero: no range
    EXPECT_EQ(ParameterDisplay::rangeText(0, 0), QString());
}

} // namespace
