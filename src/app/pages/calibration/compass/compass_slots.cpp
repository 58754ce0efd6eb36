/*
 * Builds the parameter names that belong to a compass slot and turns the raw doubles stored under
 * such names into int, bool or double, rejecting NaN and infinity before any conversion.
 */
#include "compass_slots.h"

#include "translations/app_translations.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

QString numbered(const char *base, int slot) {
    return slot == 0 ? QString::fromLatin1(base) : QString::fromLatin1(base) + QString::number(slot + 1);
}

} // namespace

namespace CompassSlots {

QString useName(int slot) { return numbered("COMPASS_USE", slot); }

QString externalName(int slot) {
    return slot == 0 ? QStringLiteral("COMPASS_EXTERNAL") : numbered("COMPASS_EXTERN", slot);
}

QString orientationName(int slot) { return numbered("COMPASS_ORIENT", slot); }

QString deviceIdName(int slot) { return numbered("COMPASS_DEV_ID", slot); }

QString offsetName(int slot, char axis) { return numbered("COMPASS_OFS", slot) + QLatin1Char('_') + QLatin1Char(axis); }

QString displayName(int slot) {
    // Any slot other than 0 and 1 takes the third name, even one out of range.
    switch (slot) {
        case 0: return AppTranslations::tr(QStringLiteral("page.compass_calibration.compass_1"));
        case 1: return AppTranslations::tr(QStringLiteral("page.compass_calibration.compass_2"));
        default: return AppTranslations::tr(QStringLiteral("page.compass_calibration.compass_3"));
    }
}

} // namespace CompassSlots

int compassWholeNumber(double v) {
    if (!std::isfinite(v))
        throw std::runtime_error("parameter value is not a finite number");
    const double t = std::trunc(v);
    // The limits are compared as doubles before the cast, because casting a double outside the
    // range of int is undefined behaviour. 3e9 gives the largest int, -2.7 gives -2.
    if (t >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (t <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(t);
}

int CompassParameterReader::whole(const QString &name, int fallback) const {
    const auto it = values.constFind(name);
    return it == values.cend() ? fallback : compassWholeNumber(*it);
}

bool CompassParameterReader::flag(const QString &name, bool fallback) const {
    const auto it = values.constFind(name);
    // The test sees the truncated value, so 1.9 reads as on while 0.9, 2 and -1 read as off.
    return it == values.cend() ? fallback : compassWholeNumber(*it) == 1;
}

double CompassParameterReader::real(const QString &name) const {
    // The default of 0 is finite, so a parameter that is not listed never throws.
    const double v = values.value(name, 0.0);
    if (!std::isfinite(v))
        throw std::runtime_error("parameter value is not a finite number");
    return v;
}
