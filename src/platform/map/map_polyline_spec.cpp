/*
 * Turns a line description's latitude and longitude points into the list of coordinates that QML
 * reads as its path.
 */
#include "map_polyline_spec.h"

#include <QGeoCoordinate>

namespace sv::map {

QVariantList MapPolylineSpec::pathList() const {
    QVariantList out;
    out.reserve(static_cast<qsizetype>(points.size()));
    for (const GeoPoint &p : points)
        out.append(QVariant::fromValue(QGeoCoordinate(p.lat, p.lon)));
    return out;
}

} // namespace sv::map
