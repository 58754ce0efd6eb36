#pragma once

// Pure geometry of the slippy map: spherical Mercator (EPSG:3857) with 256 px tiles, the camera's
// screen <-> map transform, visible tile ranges, metre radii and dash layouts. No Qt Quick here,
// so benchmarks and unit tests use it directly.

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace sv::map {

constexpr double kTileSize = 256.0;
constexpr double kMaxLatitude = 85.051128779806604;
constexpr double kEarthRadius = 6378137.0;
// Deepest level ever requested; deeper views scale this level up.
constexpr int kMaxRequestLevel = 19;

struct GeoPoint {
    double lat = 0.0;
    double lon = 0.0;
    bool operator==(const GeoPoint &) const = default;
};

// Position on the Mercator square, both axes 0..1 (x east, y south).
struct WorldPoint {
    double x = 0.0;
    double y = 0.0;
};

WorldPoint project(GeoPoint p);
GeoPoint unproject(WorldPoint w);
// Pixels across the whole world at a (fractional) zoom.
double worldSize(double zoom);

// The camera: where the view looks, how far in, and how large the view is.
struct Camera {
    GeoPoint center{};
    double zoom = 0.0;
    QSizeF viewport{};

    // The world repeats east and west: a point is placed on its copy nearest the view's centre.
    QPointF toScreen(GeoPoint p) const;
    QPointF worldToScreen(WorldPoint w) const;
    // The map position under a screen point, its longitude within -180..180.
    GeoPoint toGeo(QPointF screen) const;
    WorldPoint screenToWorld(QPointF screen) const;
    // The camera moved so that `geo` stays under `screen` while the zoom becomes `newZoom`.
    Camera zoomedAbout(QPointF screen, double newZoom) const;
    // The camera moved by a screen offset (content follows the pointer: drag right shows west).
    Camera pannedBy(QPointF screenDelta) const;
    // The same view with the world's copy `k` worlds east of the original in its place: drawing
    // through it puts what lies at world x on screen where x + k is.
    Camera shiftedByWorlds(int k) const;
    // The copies of the world (0 the original, -1 the one west of it...) the view shows part of.
    std::vector<int> worldCopies() const;
};

// A longitude brought into -180..180.
double wrapLongitude(double lon);

// Tiles of one level that cover the viewport; inclusive, rows clipped to the world. Columns run
// on past the world's east and west edges (the world repeats): wrapTileX gives the real column.
struct TileRange {
    int z = 0;
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    bool isEmpty() const { return x1 < x0 || y1 < y0; }
    int count() const { return isEmpty() ? 0 : (x1 - x0 + 1) * (y1 - y0 + 1); }
};
TileRange visibleTiles(const Camera &camera, int level);
int wrapTileX(int x, int level);
// The tile level drawn for a view zoom within a layer's levels: the nearest level, clamped.
int tileLevelFor(double zoom, int minLevel, int maxLevel);

// Radius on the ground in metres -> pixels at a latitude and zoom.
double metresToPixels(double metres, double latitude, double zoom);

// A dash pattern (on, off, on, off...) stretched so that it repeats a whole number of times
// along a line of `lengthPx` pixels. An empty or zero pattern, or a zero length, gives it back.
QList<double> dashLayout(double lengthPx, const QList<double> &pattern);

// Fills {x} {y} {z} and {s} of a tile URL template. The subdomain is picked per tile, so
// neighbouring tiles spread over the servers; no subdomains leaves "{s}" empty.
QString fillTileUrl(const QString &urlTemplate, const QStringList &subdomains, int x, int y, int z);

} // namespace sv::map
