/*
 * Converts between latitude/longitude, the unit Mercator square and view pixels, and derives tile
 * ranges, pixel lengths, dash patterns and tile URLs. Camera methods work through the square:
 * project the centre, scale by worldSize and offset by half the viewport, or the reverse. Nothing
 * here keeps state, and the camera edits return a changed copy. World x may run outside 0..1,
 * which is how repeated worlds are expressed.
 */
#include "map_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sv::map {

// Clamping the latitude keeps s away from 1 and -1, where the logarithm has no finite value.
// Latitude 0, longitude 0 gives (0.5, 0.5), and the northern limit gives a y of about 0.
WorldPoint project(GeoPoint p) {
    const double lat = std::clamp(p.lat, -kMaxLatitude, kMaxLatitude);
    const double s = std::sin(lat * std::numbers::pi / 180.0);
    const double x = p.lon / 360.0 + 0.5;
    const double y = 0.5 - std::log((1.0 + s) / (1.0 - s)) / (4.0 * std::numbers::pi);
    return {x, y};
}

// Longitude isn't wrapped here: x = 1.25 gives 270.
GeoPoint unproject(WorldPoint w) {
    const double lon = (w.x - 0.5) * 360.0;
    const double n = std::numbers::pi * (1.0 - 2.0 * w.y);
    const double lat = std::atan(std::sinh(n)) * 180.0 / std::numbers::pi;
    return {lat, lon};
}

double worldSize(double zoom) { return kTileSize * std::exp2(zoom); }

QPointF Camera::worldToScreen(WorldPoint w) const {
    const WorldPoint c = project(center);
    const double size = worldSize(zoom);
    return {(w.x - c.x) * size + viewport.width() / 2.0, (w.y - c.y) * size + viewport.height() / 2.0};
}

QPointF Camera::toScreen(GeoPoint p) const {
    WorldPoint w = project(p);
    // Removes whole worlds from the distance to the centre. With the centre at longitude 170 and
    // the point at -170 the difference is about -0.94, so one world is added and the point lands
    // just east of the centre.
    w.x -= std::round(w.x - project(center).x);
    return worldToScreen(w);
}

double wrapLongitude(double lon) {
    if (!std::isfinite(lon) || (lon >= -180.0 && lon <= 180.0))
        return lon;
    // Takes off the nearest multiple of 360: 190 becomes -170 and -190 becomes 170.
    return std::remainder(lon, 360.0);
}

WorldPoint Camera::screenToWorld(QPointF screen) const {
    const WorldPoint c = project(center);
    const double size = worldSize(zoom);
    return {c.x + (screen.x() - viewport.width() / 2.0) / size, c.y + (screen.y() - viewport.height() / 2.0) / size};
}

GeoPoint Camera::toGeo(QPointF screen) const {
    GeoPoint g = unproject(screenToWorld(screen));
    g.lon = wrapLongitude(g.lon);
    return g;
}

Camera Camera::zoomedAbout(QPointF screen, double newZoom) const {
    // The world point under the cursor is found at the old zoom; the centre is then solved back
    // from it at the new scale, which keeps that point on the same pixel.
    const WorldPoint anchor = screenToWorld(screen);
    Camera out = *this;
    out.zoom = newZoom;
    const double size = worldSize(newZoom);
    const WorldPoint c{anchor.x - (screen.x() - viewport.width() / 2.0) / size,
                       anchor.y - (screen.y() - viewport.height() / 2.0) / size};
    out.center = unproject(c);
    return out;
}

Camera Camera::pannedBy(QPointF screenDelta) const {
    const WorldPoint c = project(center);
    const double size = worldSize(zoom);
    Camera out = *this;
    out.center = unproject({c.x - screenDelta.x() / size, c.y - screenDelta.y() / size});
    return out;
}

Camera Camera::shiftedByWorlds(int k) const {
    Camera out = *this;
    // For k = 1 the centre goes 360° west, so world x 0.2 is drawn where 1.2 was. Draw with
    // worldToScreen: toScreen would pick the nearest copy again and undo the shift.
    out.center.lon -= 360.0 * k;
    return out;
}

std::vector<int> Camera::worldCopies() const {
    std::vector<int> out;
    if (viewport.isEmpty())
        return out;
    const double eps = 1e-9;
    // The small margin stops a world edge lying on a view edge from adding a copy with no visible
    // width. A view from x = -0.3 to 1.2 gives -1, 0 and 1.
    const int first = static_cast<int>(std::floor(screenToWorld({0, 0}).x + eps));
    const int last = static_cast<int>(std::floor(screenToWorld({viewport.width(), 0}).x - eps));
    for (int k = first; k <= last; ++k)
        out.push_back(k);
    return out;
}

int wrapTileX(int x, int level) {
    const int n = 1 << std::clamp(level, 0, 30);
    const int r = x % n;
    // The % operator keeps the sign: column -1 at level 2 leaves -1, which becomes 3.
    return r < 0 ? r + n : r;
}

TileRange visibleTiles(const Camera &camera, int level) {
    TileRange r;
    r.z = level;
    if (camera.viewport.isEmpty())
        return r;
    const WorldPoint tl = camera.screenToWorld({0, 0});
    const WorldPoint br = camera.screenToWorld({camera.viewport.width(), camera.viewport.height()});
    const double n = std::exp2(level);
    const int last = static_cast<int>(n) - 1;
    // A tile edge exactly on the viewport edge does not make the next tile visible.
    const double eps = 1e-9;
    r.x0 = static_cast<int>(std::floor(tl.x * n));
    r.y0 = std::max(0, static_cast<int>(std::floor(tl.y * n)));
    // Last column is inclusive. At level 2 a right edge at x = 0.75 is tile position 3.0, so the
    // last column is 2.
    r.x1 = static_cast<int>(std::ceil(br.x * n - eps)) - 1;
    r.y1 = std::min(last, static_cast<int>(std::ceil(br.y * n - eps)) - 1);
    return r;
}

int tileLevelFor(double zoom, int minLevel, int maxLevel) {
    const int top = std::min(maxLevel, kMaxRequestLevel);
    const int level = static_cast<int>(std::lround(zoom));
    return std::clamp(level, std::max(0, minLevel), std::max(0, top));
}

double metresToPixels(double metres, double latitude, double zoom) {
    const double lat = std::clamp(latitude, -kMaxLatitude, kMaxLatitude);
    const double metresPerPixel =
        std::cos(lat * std::numbers::pi / 180.0) * 2.0 * std::numbers::pi * kEarthRadius / worldSize(zoom);
    return metres / metresPerPixel;
}

QList<double> dashLayout(double lengthPx, const QList<double> &pattern) {
    double period = 0.0;
    for (double v : pattern)
        period += v;
    if (pattern.isEmpty() || period <= 0.0 || !(lengthPx > 0.0) || !std::isfinite(lengthPx))
        return pattern;
    // At least one repeat is kept, so a short line squeezes the pattern. For 100 px and a pattern
    // of 20, 10 there are 3 repeats, and the pattern becomes about 22.2, 11.1.
    const double repeats = std::max(1.0, std::round(lengthPx / period));
    const double scale = lengthPx / (repeats * period);
    QList<double> out;
    out.reserve(pattern.size());
    for (double v : pattern)
        out.append(v * scale);
    return out;
}

QString fillTileUrl(const QString &urlTemplate, const QStringList &subdomains, int x, int y, int z) {
    QString url = urlTemplate;
    url.replace(QLatin1String("{x}"), QString::number(x));
    url.replace(QLatin1String("{y}"), QString::number(y));
    url.replace(QLatin1String("{z}"), QString::number(z));
    if (url.contains(QLatin1String("{s}"))) {
        // The same tile always gets the same subdomain: with three of them, x = 5 and y = 2 pick
        // index 1.
        const QString s =
            subdomains.isEmpty() ? QString() : subdomains.at((std::abs(x) + std::abs(y)) % subdomains.size());
        url.replace(QLatin1String("{s}"), s);
    }
    return url;
}

} // namespace sv::map
