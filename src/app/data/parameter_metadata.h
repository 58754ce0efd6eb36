#pragma once

#include <QString>
#include <QStringView>
#include <QVariantMap>

#include <cstdint>
#include <optional>
#include <span>

// One named value of an enumerated parameter (the documentation's order is kept).
struct ParameterMetadataValue {
    std::int64_t key;
    const char *label; // UTF-8
};

// One named bit of a bit-mask parameter (bit numbers ascending, 0..31).
struct ParameterMetadataBit {
    std::uint8_t bit;
    const char *label; // UTF-8
};

// The documentation of one flight-controller parameter. Every pointer refers to constant
// data compiled into the application; nothing is allocated to read an entry.
struct ParameterMetadataEntry {
    const char *name;        // exactly as the flight controller spells it
    const char *description; // never empty
    double min;              // 0 and 0 when no range is documented
    double max;
    const char *units; // unit words ("meters per second"); nullptr when none
    const ParameterMetadataValue *values;
    std::uint16_t valueCount;
    const ParameterMetadataBit *bits;
    std::uint8_t bitCount;
    bool rebootRequired; // a change takes effect only after the flight controller restarts

    bool hasUnits() const { return units != nullptr; }
    bool hasValues() const { return valueCount > 0; }
    bool hasBitmask() const { return bitCount > 0; }
    bool hasRange() const { return min != 0.0 || max != 0.0; }
    std::span<const ParameterMetadataValue> valueList() const { return {values, valueCount}; }
    std::span<const ParameterMetadataBit> bitList() const { return {bits, bitCount}; }
    // The label of value `key`, or nullptr when the value is not named.
    const char *labelOf(std::int64_t key) const {
        for (const ParameterMetadataValue &v : valueList())
            if (v.key == key)
                return v.label;
        return nullptr;
    }
};

// The table of flight-controller parameter documentation, compiled in: for a parameter
// name (exact, case-sensitive) its description, range, units, named values and named bits.
// Pure lookup: no side effects, never fails.
class ParameterMetadata {
public:
    ParameterMetadata() = delete;

    // The entry of `name`, or nullptr. Allocates nothing.
    static const ParameterMetadataEntry *find(QStringView name);
    // All entries, sorted by name.
    static std::span<const ParameterMetadataEntry> entries();

    // The entry of `name` as a map with "description", "min", "max" and, where present,
    // "units", "values" and "bitmask", or none. Built on each call: not for hot paths.
    static std::optional<QVariantMap> getMetadata(const QString &name);
    // The entry's description, or "" when there is no entry.
    static QString description(const QString &name);
};
