/*
 * Turns doubles into display text and into 64-bit integers. The fixed-decimals path writes out the
 * exact decimal digits and rounds them as text, while the shortest path lets Qt find the fewest
 * digits and only chooses between plain and exponent notation. The float variant first takes the
 * shortest digits of the 32-bit value, then joins the shortest path. No state is kept between
 * calls.
 */
#include "number_format_util.h"

#include <algorithm>
#include <QLocale>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

QString NumberFormatUtil::fixed(double value, int decimals) {
    if (!std::isfinite(value))
        return QStringLiteral("--");
    decimals = std::clamp(decimals, 0, 17);
    const bool negative = std::signbit(value);
    const double magnitude = std::fabs(value);

    // A double's decimal expansion ends after as many digits as it has binary
    // fraction digits, at most 1074. Writing it out exactly (plus one digit) lets
    // the rounding see whether the rest is below, at or above a half without any
    // error of its own.
    int exponent = 0;
    // frexp gives magnitude = m * 2^exponent with m in [0.5, 1), so 53 - exponent bounds the
    // binary fraction digits: 0.125 has exponent -2 and gets 55.
    std::frexp(magnitude, &exponent);
    const int exactDigits = std::clamp(53 - exponent, 0, 1074);
    const int precision = std::max(decimals + 1, exactDigits);
    // The largest double has 309 integer digits, so 330 extra characters cover them and the point,
    // and to_chars cannot run out of room.
    std::string text(precision + 330, '\0');
    const auto written =
        std::to_chars(text.data(), text.data() + text.size(), magnitude, std::chars_format::fixed, precision);
    text.resize(static_cast<size_t>(written.ptr - text.data()));

    const size_t point = text.find('.');
    std::string digits = text.substr(0, point);
    const std::string fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
    digits += fraction.substr(0, static_cast<size_t>(decimals));
    // One dropped digit decides because the text is exact: 2.675 at two decimals drops "4999..."
    // and stays 2.67. The precision is at least decimals + 1, so that digit exists.
    const bool roundUp = static_cast<int>(fraction.size()) > decimals && fraction[static_cast<size_t>(decimals)] >= '5';
    if (roundUp) {
        // Carries through trailing nines: 9.99 at one decimal holds "99", becomes "00", then gains
        // a front 1 and ends as "10.0".
        int i = static_cast<int>(digits.size()) - 1;
        for (; i >= 0 && digits[static_cast<size_t>(i)] == '9'; --i)
            digits[static_cast<size_t>(i)] = '0';
        if (i < 0)
            digits.insert(digits.begin(), '1');
        else
            ++digits[static_cast<size_t>(i)];
    }
    // The split counts from the end because a carry may have lengthened the integer part.
    std::string out = digits.substr(0, digits.size() - static_cast<size_t>(decimals));
    if (decimals > 0)
        out += '.' + digits.substr(digits.size() - static_cast<size_t>(decimals));
    // Tested after rounding, so -0.004 at two decimals gives "0.00".
    const bool zero = std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; });
    if (negative && !zero)
        out.insert(out.begin(), '-');
    return QString::fromLatin1(out.data(), static_cast<qsizetype>(out.size()));
}

namespace {

// Shortest exponent form without leading exponent zeros: "1e+21", "1.5e-7".
QString exponentForm(double v) {
    const QString s = QString::number(v, 'e', QLocale::FloatingPointShortest);
    const qsizetype e = s.indexOf(QLatin1Char('e'));
    if (e < 0)
        return s;
    QString exponent = s.mid(e + 1);
    QChar sign = QLatin1Char('+');
    if (!exponent.isEmpty() && (exponent[0] == QLatin1Char('+') || exponent[0] == QLatin1Char('-'))) {
        sign = exponent[0];
        exponent.remove(0, 1);
    }
    // Qt pads the exponent to two digits, so "07" becomes "7"; the last digit stays even if it is
    // zero.
    while (exponent.size() > 1 && exponent[0] == QLatin1Char('0'))
        exponent.remove(0, 1);
    return s.left(e) + QLatin1Char('e') + sign + exponent;
}

} // namespace

QString NumberFormatUtil::shortestFloat(double value) {
    // The range test comes first because casting a double beyond the float range is undefined.
    if (std::isfinite(value) && std::fabs(value) <= double(std::numeric_limits<float>::max())) {
        char digits[32];
        const auto end = std::to_chars(digits, digits + sizeof digits, float(value)).ptr;
        return shortest(std::strtod(std::string(digits, end).c_str(), nullptr));
    }
    return shortest(value);
}

QString NumberFormatUtil::shortest(double value) {
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");
    const double magnitude = std::fabs(value);
    // Zero is kept out of the small-number test so that it prints as "0.0".
    if (magnitude >= 1e21 || (magnitude != 0.0 && magnitude < 1e-6))
        return exponentForm(value);
    QString s = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!s.contains(QLatin1Char('.')))
        s += QStringLiteral(".0");
    return s;
}

qint64 NumberFormatUtil::truncToInt(double value) {
    if (std::isnan(value))
        return 0;
    // 2^63 is exactly representable; every double below it converts without overflow.
    constexpr double kLimit = 9223372036854775808.0;
    // The upper test includes the limit because 2^63 is one more than the largest qint64; the
    // lower one leaves it out because -2^63 fits.
    if (value >= kLimit)
        return std::numeric_limits<qint64>::max();
    if (value < -kLimit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(value); // the conversion truncates toward zero
}
