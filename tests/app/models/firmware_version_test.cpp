/*
 * Pins down how firmware versions are read from free text, ordered, hashed and printed, and how
 * firmware types are turned into text. Parsing first removes everything but digits and points and
 * then splits at the points, so most odd results in the table follow from that order. Each table
 * row runs under its own trace, which names the failing input.
 */
#include "models/firmware_version.h"

#include <QSet>

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(FirmwareVersion, Parse) {
    struct Case {
        const char *text;
        // No value means the text is refused.
        std::optional<FirmwareVersion> expected;
    };
    // Missing parts count as 0, so 4.3 becomes 4.3.0. An empty part among the first three refuses
    // the whole text, as does a number too large for an int.
    const Case cases[] = {
        {"4.5.7", FirmwareVersion{4, 5, 7}},
        {"V4.5.7", FirmwareVersion{4, 5, 7}},
        {"4.5.7.2", FirmwareVersion{4, 5, 7}},
        {"4.5.7.x", FirmwareVersion{4, 5, 7}}, // a fourth part is ignored, even an empty one
        {"4.3", FirmwareVersion{4, 3, 0}},
        {"4", FirmwareVersion{4, 0, 0}},
        {"4.5.7 (1)", FirmwareVersion{4, 5, 71}}, // characters go before the split
        {"ArduPlane V4.6.0-dev", FirmwareVersion{4, 6, 0}},
        {"04.05.07", FirmwareVersion{4, 5, 7}},
        {"未知", std::nullopt},
        {"unknown", std::nullopt}, // nothing remains
        {"", std::nullopt},
        {"4..5", std::nullopt}, // empty part between two points
        {"4.5.", std::nullopt},
        {".4.5", std::nullopt},
        {"v-4.5.7", FirmwareVersion{4, 5, 7}}, // a sign is removed like any other character
        {"99999999999.1.0", std::nullopt},     // does not fit an int
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto v = FirmwareVersion::parse(QString::fromUtf8(c.text));
        // Fatal, so a wrong refusal ends the test before the two values are compared.
        ASSERT_EQ(v.has_value(), c.expected.has_value());
        if (v)
            EXPECT_EQ(v->toString(), c.expected->toString());
    }
}

TEST(FirmwareVersion, OrderedByMajorMinorPatch) {
    struct Case {
        FirmwareVersion a, b;
        bool greater, greaterOrEqual;
    };
    // Parts decide from left to right: 4.0.0 beats 3.7.1 although its later parts are smaller.
    const Case cases[] = {
        {{4, 0, 0}, {3, 7, 1}, true, true},     {{4, 0, 0}, {3, 2, 1}, true, true},
        {{3, 2, 1}, {3, 2, 1}, false, true},    {{3, 2, 0}, {3, 2, 1}, false, false},
        {{3, 10, 0}, {3, 9, 9}, true, true}, // numeric, not text order
        {{2, 99, 99}, {3, 0, 0}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.a.toString().toStdString() + " vs " + c.b.toString().toStdString());
        EXPECT_EQ(c.a > c.b, c.greater);
        EXPECT_EQ(c.a >= c.b, c.greaterOrEqual);
    }
}

TEST(FirmwareVersion, EqualityHashAndText) {
    const FirmwareVersion a{4, 5, 7};
    EXPECT_EQ(a, (FirmwareVersion{4, 5, 7}));
    EXPECT_NE(a, (FirmwareVersion{4, 5, 8}));
    EXPECT_EQ(qHash(a), qHash(FirmwareVersion{4, 5, 7}));
    // The equal version collapses into one entry, while the same digits in reverse order stay
    // separate, which leaves two.
    const QSet<FirmwareVersion> set{a, FirmwareVersion{4, 5, 7}, FirmwareVersion{7, 5, 4}};
    EXPECT_EQ(set.size(), 2);
    EXPECT_EQ(a.toString(), "4.5.7");
}

TEST(FirmwareType, TextForm) {
    const std::pair<FirmwareType, const char *> cases[] = {{FirmwareType::arduPlane, "FirmwareType.arduPlane"},
                                                           {FirmwareType::arduRover, "FirmwareType.arduRover"},
                                                           {FirmwareType::arduCopter, "FirmwareType.arduCopter"},
                                                           {FirmwareType::px4, "FirmwareType.px4"},
                                                           {FirmwareType::unknown, "FirmwareType.unknown"}};
    for (const auto &[type, text] : cases)
        EXPECT_EQ(firmwareTypeToString(type), text);
}

} // namespace
