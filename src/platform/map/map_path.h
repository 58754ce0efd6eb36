#pragma once

#include "map_geometry.h"

#include <QPolygonF>
#include <QRectF>

#include <vector>

namespace sv::map {

// A long line (a flown track of 100,000 points and more) kept ready for drawing: points are
// projected once when added, so a frame only scales, culls and thins them. Appending is O(1).
class MapPath {
public:
    void clear();
    void reserve(size_t n) {
        m_world.reserve(n);
        m_geo.reserve(n);
    }
    void append(GeoPoint p);
    void assign(const std::vector<GeoPoint> &points);
    size_t size() const { return m_world.size(); }
    bool isEmpty() const { return m_world.empty(); }
    const std::vector<GeoPoint> &points() const { return m_geo; }
    const std::vector<WorldPoint> &worldPoints() const { return m_world; }

    // One frame's geometry: the screen runs of the line that can be seen in `view` grown by
    // `margin` px. Segments wholly outside are dropped (a run breaks there) and points closer
    // than `tolerance` px to the last kept point are skipped, which no eye can tell apart.
    // `out` is reused between frames to avoid allocations.
    void prepareFrame(const Camera &camera, const QRectF &view, double margin, double tolerance,
                      std::vector<QPolygonF> &out) const;

private:
    std::vector<WorldPoint> m_world;
    std::vector<GeoPoint> m_geo;
};

} // namespace sv::map
