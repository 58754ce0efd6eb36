/*
 * Tests or flips one bit of a real read as a clamped 64-bit integer.
 */
#include "bitmask_math.h"

#include "utils/number_format_util.h"

namespace {
// The unsigned type keeps the two's complement pattern, so -1 reads as 64 set bits.
quint64 bitsOf(double value) { return static_cast<quint64>(NumberFormatUtil::truncToInt(value)); }
} // namespace

double BitmaskMath::whole(double value) { return static_cast<double>(NumberFormatUtil::truncToInt(value)); }

bool BitmaskMath::isSet(double value, int bit) { return bit >= 0 && bit <= 63 && ((bitsOf(value) >> bit) & 1u) != 0; }

double BitmaskMath::toggled(double value, int bit) {
    const quint64 bits = bitsOf(value);
    if (bit < 0 || bit > 63)
        return static_cast<double>(static_cast<qint64>(bits));
    // Flipping bit 3 of 10 (1010) gives 2 (0010).
    return static_cast<double>(static_cast<qint64>(bits ^ (quint64(1) << bit)));
}
