/*
 * Turns a parameter's value and bounds into display text, guided by its metadata entry. kindOf
 * picks the kind and valueText branches on it, while rangeText works from the two bounds alone.
 * Nothing is stored, so each call depends on its arguments alone.
 */
#include "parameter_display.h"

#include "data/parameter_metadata.h"
#include "utils/number_format_util.h"

#include <cmath>

ParameterDisplay::Kind ParameterDisplay::kindOf(const ParameterMetadataEntry *entry) {
    if (entry && entry->hasValues())
        return Kind::Enum;
    if (entry && entry->hasBitmask())
        return Kind::Bitmask;
    return Kind::Number;
}

QString ParameterDisplay::valueText(double value, const ParameterMetadataEntry *entry) {
    // A value that is no number at all has no label, no bits and no decimals.
    if (!std::isfinite(value))
        return NumberFormatUtil::shortest(value);
    switch (kindOf(entry)) {
        case Kind::Enum:
            // kindOf gives Enum only for a non-null entry, so the pointer can be used here. The
            // value is cut to a whole number first: 2.7 looks up the label of 2.
            if (const char *label = entry->labelOf(NumberFormatUtil::truncToInt(value)))
                return QString::fromUtf8(label);
            return NumberFormatUtil::shortest(value);
        case Kind::Bitmask: {
            const qint64 bits = NumberFormatUtil::truncToInt(value);
            return bits == 0 ? QStringLiteral("0 (None)") : QString::number(bits);
        }
        case Kind::Number: break;
    }
    // A value such as 3.5 differs from its truncation 3 and gets two decimals.
    if (value != std::trunc(value))
        return NumberFormatUtil::fixed(value, 2);
    // Whole: no decimals; beyond 1e21 the digits would only be the double's noise.
    return std::fabs(value) < 1e21 ? NumberFormatUtil::fixed(value, 0) : NumberFormatUtil::shortest(value);
}

QString ParameterDisplay::rangeText(double min, double max) {
    if (min == 0.0 || max == 0.0)
        return {};
    return QStringLiteral("(") + NumberFormatUtil::shortest(min) + QStringLiteral(" - ") +
           NumberFormatUtil::shortest(max) + QStringLiteral(")");
}
