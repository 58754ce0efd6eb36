/*
 * Carries a line's points, colour, width and dashes as one copyable value. QML reaches the points
 * only through a read-only list, which is built anew on each read.
 */
#pragma once

#include "map_geometry.h"

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QVariantList>

#include <vector>

namespace sv::map {

// A line description as a value (MarkerUtil builds these).
class MapPolylineSpec {
    Q_GADGET
    Q_PROPERTY(QVariantList path READ pathList)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(double width MEMBER width)
    Q_PROPERTY(QList<double> dashPattern MEMBER dashPattern)
public:
    std::vector<GeoPoint> points;
    QColor color{Qt::black};
    double width = 1.0;
    QList<double> dashPattern;
    QVariantList pathList() const;
};

} // namespace sv::map

Q_DECLARE_METATYPE(sv::map::MapPolylineSpec)
