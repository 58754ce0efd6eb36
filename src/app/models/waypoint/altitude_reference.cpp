/*
 * Converts a list of mission items to altitudes above home, all or nothing: it works on a copy,
 * stops with a translated message at the first item it cannot turn, and hands the copy back only
 * when the whole list has passed.
 */
#include "altitude_reference.h"

#include "translations/app_translations.h"

#include <cmath>

std::optional<QString> AltitudeReference::toAboveHome(QList<Waypoint> &items, std::optional<double> homeAltitude) {
    // A NaN or infinite home altitude counts as unknown, since subtracting it would spoil every
    // altitude.
    const bool homeKnown = homeAltitude && std::isfinite(*homeAltitude);
    QList<Waypoint> turned = items;
    for (qsizetype i = 0; i < turned.size(); ++i) {
        Waypoint &w = turned[i];
        if (isAboveHome(w.frame))
            continue;
        // Items are numbered from 1 in the messages.
        const QString number = QString::number(i + 1);
        if (isAboveSeaLevel(w.frame)) {
            if (!homeKnown)
                return AppTranslations::trParams(QStringLiteral("mission.saved_set.no_home_altitude"),
                                                 {{QStringLiteral("number"), number}});
            // With home at 500 m, an item at 520 m becomes 20 m above home.
            w.altitude -= *homeAltitude;
            w.frame = Waypoint::kFrameRelativeAlt;
            continue;
        }
        return AppTranslations::trParams(
            QStringLiteral("mission.saved_set.frame_not_storable"),
            {{QStringLiteral("number"), number}, {QStringLiteral("frame"), QString::number(w.frame)}});
    }
    items = turned;
    return std::nullopt;
}
