#pragma once

#include <QHash>
#include <QString>

// The flight controller's three compass slots as its parameters name them, and the rules the page
// reads their values by. Slots count from 0; the first slot's parameters carry no number
// (COMPASS_USE, COMPASS_USE2, COMPASS_USE3), except the external flag, which is spelt
// COMPASS_EXTERNAL for the first slot and COMPASS_EXTERN2, COMPASS_EXTERN3 after it.
namespace CompassSlots {

inline constexpr int kCount = 3;

QString useName(int slot);
QString externalName(int slot);
QString orientationName(int slot);
QString deviceIdName(int slot);
// axis is 'X', 'Y' or 'Z': COMPASS_OFS_X, COMPASS_OFS2_Y...
QString offsetName(int slot, char axis);

// A slot's name on the screen: "Compass 1" for slot 0 (translated at call time).
QString displayName(int slot);

} // namespace CompassSlots

// A parameter value as a whole number: truncated toward zero, kept within int. A value that is not
// finite throws std::runtime_error.
int compassWholeNumber(double value);

// The vehicle's parameter values by name, read by the page's three rules. A value that is not
// finite throws std::runtime_error from every reader.
struct CompassParameterReader {
    const QHash<QString, double> &values;

    bool has(const QString &name) const { return values.contains(name); }
    // Truncated toward zero; fallback when the parameter is not listed.
    int whole(const QString &name, int fallback = 0) const;
    // On only when exactly 1; fallback when the parameter is not listed.
    bool flag(const QString &name, bool fallback = false) const;
    // 0 when the parameter is not listed.
    double real(const QString &name) const;
};
