#pragma once

#include <QString>
#include <QtGlobal>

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

    // The shortest text that reads back as the same number; whole numbers keep one decimal
    // zero (12 -> "12.0", 0.5 -> "0.5"); magnitudes of 1e21 and above and non-zero
    // magnitudes below 1e-6 in exponent form ("1e+21", "1e-7"). Not-a-number gives "NaN",
    // infinities "Infinity" and "-Infinity".
    static QString shortest(double value);
    // shortest() of the 32-bit float nearest to `value` (vehicles hold real parameters as floats:
    // 0.9 arrives as 0.8999999761581421 and gives "0.9"). Values beyond the float range, NaN and
    // infinities as shortest().
    static QString shortestFloat(double value);

    // `value` truncated toward zero. Values come from outside (a vehicle, a typed text):
    // not-a-number gives 0, infinities and values beyond the 64-bit range are clamped to it.
    static qint64 truncToInt(double value);
};
