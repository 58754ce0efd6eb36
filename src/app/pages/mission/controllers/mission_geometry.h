#pragma once

#include "models/waypoint/waypoint.h"

#include <QGeoCoordinate>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

// The planner's plain arithmetic on a mission: distances, the pin drag, the landing approach
// lines. No state; every function is a pure function of its arguments.
namespace mission_geometry {

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kMetresPerDegree = 111111.0;

// Sum of the great-circle legs (haversine, sphere of 6,378,137 m) between neighbouring placed
// items (Waypoint::isPlaced: items without a position or with a bad one are skipped), RTL items
// included at their stored positions. 0 for fewer than two such items.
double totalDistance(const std::vector<Waypoint> &items);

// The distance as the side panel shows it: at least 1000 m in km with two decimals, otherwise in
// m with one decimal, through the translated unit text.
QString distanceText(double metres);

// Where a pin moved by (dx, dy) logical pixels lands at the given camera zoom (screen y grows
// downwards, so dragging up raises the latitude).
QGeoCoordinate dragged(const QGeoCoordinate &from, double dx, double dy, double zoom);

// One landing approach line: from, to, width.
struct ApproachLine {
    QGeoCoordinate from;
    QGeoCoordinate to;
    double width = 0;
};

// The three lines in front of a landing point: a 300 m centre line opposite to the aircraft's
// heading (degrees) and two lines 20 m to either side of it.
std::vector<ApproachLine> approachLines(const QGeoCoordinate &landing, double heading);

// The camera that shows a whole mission: every located item (RTL items, which fly to home, are
// left out) inside a viewport of the given size with `margin` pixels free along each edge, never
// closer than maxZoom. None when no item has a position.
struct Framing {
    QGeoCoordinate center;
    double zoom = 0;
};
std::optional<Framing> framing(const std::vector<Waypoint> &items, QSizeF viewport, double margin, double maxZoom);

} // namespace mission_geometry
