#include "mission_geometry.h"

#include "translations/app_translations.h"
#include "utils/location_util.h"

#include <cmath>

namespace mission_geometry {

double totalDistance(const std::vector<Waypoint> &items) {
    double total = 0;
    for (size_t i = 1; i < items.size(); ++i) {
        const QGeoCoordinate &a = items[i - 1].position;
        const QGeoCoordinate &b = items[i].position;
        total += LocationUtil::calculateDistance({a.latitude(), a.longitude()}, {b.latitude(), b.longitude()});
    }
    return total;
}

QString distanceText(double metres) {
    if (metres >= 1000)
        return AppTranslations::tr(QStringLiteral("mission.total.distance.km"))
            .replace(QStringLiteral("{distance}"), QString::number(metres / 1000.0, 'f', 2));
    return AppTranslations::tr(QStringLiteral("mission.total.distance.m"))
        .replace(QStringLiteral("{distance}"), QString::number(metres, 'f', 1));
}

QGeoCoordinate dragged(const QGeoCoordinate &from, double dx, double dy, double zoom) {
    const double cosLat = std::cos(from.latitude() * kPi / 180.0);
    const double metresPerPixel = 156543.03392 * cosLat / std::pow(2.0, zoom);
    const double latitude = from.latitude() - dy * metresPerPixel / kMetresPerDegree;
    const double longitude = from.longitude() + dx * metresPerPixel / (cosLat * kMetresPerDegree);
    return QGeoCoordinate(latitude, longitude);
}

namespace {
QGeoCoordinate offset(const QGeoCoordinate &p, double bearing, double metres) {
    return QGeoCoordinate(p.latitude() + std::cos(bearing) * metres / kMetresPerDegree,
                          p.longitude() + std::sin(bearing) * metres /
                                              (std::cos(p.latitude() * kPi / 180.0) * kMetresPerDegree));
}
} // namespace

std::vector<ApproachLine> approachLines(const QGeoCoordinate &landing, double heading) {
    const double back = (heading - 180.0) * kPi / 180.0;
    const QGeoCoordinate end = offset(landing, back, 300);
    std::vector<ApproachLine> lines{{landing, end, 3}};
    for (const double side : {back - kPi / 2, back + kPi / 2})
        lines.push_back({offset(landing, side, 20), offset(end, side, 20), 2});
    return lines;
}

} // namespace mission_geometry
