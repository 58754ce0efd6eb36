/*
 * Checks the bit arithmetic on parameter values held as doubles. A start value is first reduced to
 * a whole number, then each tap flips one bit of the previous result, so errors would build up
 * along a row.
 */
#include "widgets/dialogs/bitmask_math.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

struct TapCase {
    const char *what;
    double start;
    std::vector<int> taps;
    std::vector<double> written; // the value handed over after each tap
};

TEST(BitmaskMath, EachTapFlipsOneBitAndKeepsTheRest) {
    // For 5, binary 101, flipping bit 1 gives 7 and then flipping bit 0 gives 6. For 65535,
    // flipping bit 3 takes away 8 and the second flip restores it.
    const TapCase cases[] = {
        {"5, bit 1 then bit 0", 5, {1, 0}, {7, 6}},
        {"unnamed bits of 65535 survive a bit toggled twice", 65535, {3, 3}, {65527, 65535}},
        {"a fraction is read as its whole part", 5.9, {1}, {7}},
        {"not a number reads as 0", std::numeric_limits<double>::quiet_NaN(), {2}, {4}},
        {"bit 31", 0, {31}, {2147483648.0}},
        {"a bit outside 0..63 changes nothing", 5, {64}, {5}},
    };
    for (const TapCase &c : cases) {
        SCOPED_TRACE(c.what);
        double value = BitmaskMath::whole(c.start);
        std::vector<double> written;
        for (int bit : c.taps) {
            value = BitmaskMath::toggled(value, bit);
            written.push_back(value);
        }
        EXPECT_EQ(written, c.written);
    }
    EXPECT_TRUE(BitmaskMath::isSet(5, 0));
    EXPECT_FALSE(BitmaskMath::isSet(5, 1));
    EXPECT_TRUE(BitmaskMath::isSet(5, 2));
    // Bits outside 0..63 read as clear, in line with toggled leaving the value alone for bit 64.
    EXPECT_FALSE(BitmaskMath::isSet(5, -1));
    EXPECT_FALSE(BitmaskMath::isSet(5, 64));
}

} // namespace
