/*
 * Builds the debug text of a typed mission item, printing coordinates and altitude through a
 * helper that keeps full precision and spells out NaN and infinity.
 */
#include "base_waypoint.h"

#include <QLocale>

#include <cmath>

namespace {
// Shortest text that reads back to the same double, with at least one decimal ("120.0").
QString debugNumber(double v) {
    if (std::isnan(v))
        return QStringLiteral("NaN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    QString s = QString::number(v, 'g', QLocale::FloatingPointShortest);
    // Text with an exponent, such as "1e+20", is left alone, because ".0" after it would not be a
    // number.
    if (!s.contains(QLatin1Char('.')) && !s.contains(QLatin1Char('e')))
        s += QStringLiteral(".0");
    return s;
}
} // namespace

QString BaseWaypoint::toString() const {
    return QStringLiteral("BaseWaypoint{seq: %1, lat: %2, lon: %3, alt: %4, cmd: %5}")
        .arg(QString::number(seq()), debugNumber(position().latitude()), debugNumber(position().longitude()),
             debugNumber(altitude()), QString::number(command()));
}
