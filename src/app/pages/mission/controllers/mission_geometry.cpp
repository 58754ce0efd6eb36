/*
 * Computes the planner's distances, pin drags, landing lines and camera framing. Short offsets
 * treat the ground as flat, with a fixed number of metres per degree and longitude widened by the
 * cosine of the latitude. Framing works in projected map coordinates instead, because it has to
 * match what the screen shows.
 */
#include "mission_geometry.h"

#include "map/map_geometry.h"
#include "translations/app_translations.h"
#include "utils/location_util.h"

#include <cmath>

namespace mission_geometry {

double totalDistance(const std::vector<Waypoint> &items) {
    double total = 0;
    const Waypoint *previous = nullptr;
    for (const Waypoint &w : items) {
        if (!w.isPlaced())
            continue; // no position (DO_JUMP...) or a bad one: no leg to or from it
        if (previous) {
            const QGeoCoordinate &a = previous->position;
            const QGeoCoordinate &b = w.position;
            total += LocationUtil::calculateDistance({a.latitude(), a.longitude()}, {b.latitude(), b.longitude()});
        }
        // Only placed items get here, so A, an item without position, B yields the single leg A to
        // B.
        previous = &w;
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
    // The constant is the metres per pixel at the equator at zoom 0, and each zoom level halves
    // it. At zoom 17 that is about 1.19 m, so 100 pixels up add about 0.00107 degrees of latitude.
    const double metresPerPixel = 156543.03392 * cosLat / std::pow(2.0, zoom);
    const double latitude = from.latitude() - dy * metresPerPixel / kMetresPerDegree;
    const double longitude = from.longitude() + dx * metresPerPixel / (cosLat * kMetresPerDegree);
    return QGeoCoordinate(latitude, longitude);
}

namespace {
// The bearing is in radians, clockwise from north: cosine moves north, sine moves east.
QGeoCoordinate offset(const QGeoCoordinate &p, double bearing, double metres) {
    return QGeoCoordinate(p.latitude() + std::cos(bearing) * metres / kMetresPerDegree,
                          p.longitude() +
                              std::sin(bearing) * metres / (std::cos(p.latitude() * kPi / 180.0) * kMetresPerDegree));
}
} // namespace

std::vector<ApproachLine> approachLines(const QGeoCoordinate &landing, double heading) {
    // Heading 90 gives -90 degrees, so the centre line runs west from the landing point.
    const double back = (heading - 180.0) * kPi / 180.0;
    const QGeoCoordinate end = offset(landing, back, 300);
    std::vector<ApproachLine> lines{{landing, end, 3}};
    for (const double side : {back - kPi / 2, back + kPi / 2})
        lines.push_back({offset(landing, side, 20), offset(end, side, 20), 2});
    return lines;
}

std::optional<Framing> framing(const std::vector<Waypoint> &items, QSizeF viewport, double margin, double maxZoom) {
    constexpr int kRtl = 20;
    // Inverted bounds on a world of 0 to 1: the first item sets both ends.
    double minX = 1, maxX = 0, minY = 1, maxY = 0;
    bool any = false;
    for (const Waypoint &w : items) {
        if (w.command == kRtl || !w.isPlaced()) // the one rule of what is on the map
            continue;
        const sv::map::WorldPoint p = sv::map::project({w.position.latitude(), w.position.longitude()});
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
        any = true;
    }
    if (!any)
        return std::nullopt;
    const sv::map::GeoPoint mid = sv::map::unproject({(minX + maxX) / 2, (minY + maxY) / 2});
    // Pixels the items may spread over, and the world size (px) that fits their span into them.
    const double width = std::max(1.0, viewport.width() - 2 * margin);
    // The floor of 1 keeps the logarithm below finite when the margins use up the viewport.
    const double height = std::max(1.0, viewport.height() - 2 * margin);
    double zoom = maxZoom;
    const double spanX = maxX - minX;
    const double spanY = maxY - minY;
    if (spanX > 0 || spanY > 0) {
        // The tighter axis wins: 600 pixels for a span of 0.01 allow a world of 60,000, 400 for
        // 0.02 only 20,000. A zero span yields infinity and drops out; with both zero, maxZoom
        // stays.
        const double world = std::min(spanX > 0 ? width / spanX : INFINITY, spanY > 0 ? height / spanY : INFINITY);
        zoom = std::min(maxZoom, std::log2(world / sv::map::kTileSize));
    }
    return Framing{QGeoCoordinate(mid.lat, mid.lon), zoom};
}

} // namespace mission_geometry
