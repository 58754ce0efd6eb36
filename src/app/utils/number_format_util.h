#pragma once

#include <QString>

// Numbers of the flight screen written with a fixed count of decimals. Halves
// are rounded away from zero on the value the double really holds (2.675 is
// stored just below 2.675 and gives "2.67"; 0.125 is stored exactly and gives
// "0.13"). Trailing zeros are kept, no thousands separator, and a result that
// rounds to zero carries no minus sign.
class NumberFormatUtil {
public:
    NumberFormatUtil() = delete;

    // Not-a-number and infinities give "--".
    static QString fixed(double value, int decimals);
};
