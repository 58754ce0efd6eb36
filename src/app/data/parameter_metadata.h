#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// The table of flight-controller parameter documentation: for a parameter name (exact,
// case-sensitive) its entry with "description" (text), "min" and "max", and for some also
// "units", "values" and "bitmask". Pure lookup: no side effects, never fails.
//
// The table itself arrives with the configuration screens; until then no name has an entry.
class ParameterMetadata {
public:
    ParameterMetadata() = delete;

    // The entry of `name`, or none when the table has no entry for it.
    static std::optional<QVariantMap> getMetadata(const QString &name);
    // The entry's "description", or "" when there is no entry.
    static QString description(const QString &name);
};
