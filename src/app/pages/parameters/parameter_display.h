#pragma once

#include <QString>

struct ParameterMetadataEntry;

// How the parameter list writes one parameter on its card. Values come from the vehicle and
// are not trusted: not-a-number, infinities and huge values are written as numbers, never cast.
class ParameterDisplay {
public:
    ParameterDisplay() = delete;

    // Which editor a parameter gets: named values first, then named bits, else a plain number.
    enum class Kind { Number, Enum, Bitmask };
    static Kind kindOf(const ParameterMetadataEntry *entry);

    // The value chip's text: an enum's label (else the value's shortest text, "5.0"), a bit mask
    // as a whole number ("0 (None)" for none), a plain number with two decimals when it has a
    // fractional part and none when whole ("12.35", "100").
    static QString valueText(double value, const ParameterMetadataEntry *entry);

    // "(10.0 - 500.0)" when both bounds are non-zero, else "".
    static QString rangeText(double min, double max);
};
