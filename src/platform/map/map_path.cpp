#include "map_path.h"

#include <algorithm>
#include <cmath>

namespace sv::map {

namespace {
inline double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Whether direction (x, y) lies in the cone from edge r clockwise to edge l counter-clockwise
// (narrower than a half turn).
inline bool inCone(double x, double y, double rx, double ry, double lx, double ly) {
    return cross(rx, ry, x, y) >= 0 && cross(x, y, lx, ly) >= 0;
}
} // namespace

int MapPath::levelFor(double zoom) {
    if (!(zoom > 0))
        return 0;
    // A hair below a whole level still counts as that level: zoom 14.0000000001 draws 14.
    return std::clamp(int(std::ceil(zoom - 1e-9)), 0, kMaxLevel);
}

MapPath::MapPath() {
    for (int i = 0; i <= kMaxLevel; ++i)
        m_levels[size_t(i)].tolerance = kLevelTolerancePx / worldSize(i);
}

void MapPath::clear() {
    m_world.clear();
    m_geo.clear();
    for (Level &level : m_levels) {
        level.kept.clear();
        level.cone = {};
    }
    ++m_revision;
    ++m_generation;
}

void MapPath::reserve(size_t n) {
    m_world.reserve(n);
    m_geo.reserve(n);
}

void MapPath::append(GeoPoint p) {
    m_geo.push_back(p);
    m_world.push_back(project(p));
    for (Level &level : m_levels)
        extend(level);
    ++m_revision;
}

void MapPath::assign(const std::vector<GeoPoint> &points) {
    clear();
    reserve(points.size());
    for (const GeoPoint &p : points) {
        m_geo.push_back(p);
        m_world.push_back(project(p));
        for (Level &level : m_levels)
            extend(level);
    }
}

const std::vector<std::uint32_t> &MapPath::levelIndices(int level) const {
    return m_levels[size_t(std::clamp(level, 0, kMaxLevel))].kept;
}

void MapPath::extend(Level &level) {
    const auto n = std::uint32_t(m_world.size() - 1); // the point just added
    std::vector<std::uint32_t> &kept = level.kept;
    if (kept.size() < 2) {
        kept.push_back(n); // the first point, or the second: the line's first segment
        return;
    }
    // kept.back() is the provisional end (the point before this one), the entry before it the
    // anchor. The provisional end becomes a point in between if the new one can stand for it.
    const WorldPoint &a = m_world[kept[kept.size() - 2]];
    const WorldPoint &prev = m_world[n - 1];
    const WorldPoint &p = m_world[n];
    const double t = level.tolerance;

    Cone next = level.cone; // the cone with `prev` in it; kept only if `p` is taken as the end
    if (!next.blocked) {
        const double vx = prev.x - a.x, vy = prev.y - a.y;
        const double d2 = vx * vx + vy * vy;
        if (d2 > t * t) {
            // The directions whose line from the anchor passes within t of `prev`.
            const double c = std::sqrt(d2 - t * t);
            const double rx = vx * c + vy * t, ry = vy * c - vx * t;
            const double lx = vx * c - vy * t, ly = vy * c + vx * t;
            next.reach2 = std::max(next.reach2, d2);
            if (!next.constrained) {
                next.rx = rx, next.ry = ry, next.lx = lx, next.ly = ly;
                next.constrained = true;
            } else {
                // Two cones narrower than a half turn meet in one cone or none; each edge of it is
                // the edge of one that lies inside the other.
                const bool rIn = inCone(rx, ry, next.rx, next.ry, next.lx, next.ly);
                const bool oldRIn = inCone(next.rx, next.ry, rx, ry, lx, ly);
                const bool lIn = inCone(lx, ly, next.rx, next.ry, next.lx, next.ly);
                const bool oldLIn = inCone(next.lx, next.ly, rx, ry, lx, ly);
                if ((!rIn && !oldRIn) || (!lIn && !oldLIn)) {
                    next.blocked = true;
                } else {
                    if (rIn)
                        next.rx = rx, next.ry = ry;
                    if (lIn)
                        next.lx = lx, next.ly = ly;
                }
            }
        }
    }
    bool takes = !next.blocked;
    if (takes) {
        const double ux = p.x - a.x, uy = p.y - a.y;
        takes = ux * ux + uy * uy >= next.reach2 &&
                (!next.constrained || inCone(ux, uy, next.rx, next.ry, next.lx, next.ly));
    }
    if (takes) {
        level.cone = next;
        kept.back() = n;
    } else {
        level.cone = {}; // `prev` is fixed and becomes the anchor
        kept.push_back(n);
    }
}

namespace {
inline int outcode(double x, double y, double l, double t, double r, double b) {
    return (x < l ? 1 : 0) | (x > r ? 2 : 0) | (y < t ? 4 : 0) | (y > b ? 8 : 0);
}
} // namespace

void MapPath::prepareFrame(const Camera &camera, const QRectF &view, double margin, double tolerance,
                           std::vector<QPolygonF> &out) const {
    size_t used = 0;
    auto flush = [&](QPolygonF &run) {
        if (run.size() >= 2)
            ++used;
        else
            run.clear();
    };
    const size_t n = m_world.size();
    if (n < 2) {
        out.resize(0);
        return;
    }
    const WorldPoint c = project(camera.center);
    const double size = worldSize(camera.zoom);
    const double ox = camera.viewport.width() / 2.0 - c.x * size;
    const double oy = camera.viewport.height() / 2.0 - c.y * size;
    const double l = view.left() - margin, t = view.top() - margin;
    const double r = view.right() + margin, b = view.bottom() + margin;
    const double tol2 = tolerance * tolerance;

    auto runAt = [&](size_t i) -> QPolygonF & {
        if (out.size() <= i)
            out.resize(i + 1);
        return out[i];
    };

    double px = m_world[0].x * size + ox;
    double py = m_world[0].y * size + oy;
    int pcode = outcode(px, py, l, t, r, b);
    QPolygonF *run = &runAt(used);
    run->clear();
    double lastX = 0, lastY = 0;
    bool pendingLast = false; // the previous point was skipped by thinning
    for (size_t i = 1; i < n; ++i) {
        const double x = m_world[i].x * size + ox;
        const double y = m_world[i].y * size + oy;
        const int code = outcode(x, y, l, t, r, b);
        if (pcode & code) {
            // Wholly outside on one side: end the run at the previous point.
            if (pendingLast && !run->isEmpty())
                run->append(QPointF(px, py));
            pendingLast = false;
            flush(*run);
            run = &runAt(used);
            run->clear();
        } else {
            if (run->isEmpty()) {
                run->append(QPointF(px, py));
                lastX = px;
                lastY = py;
            }
            const double dx = x - lastX, dy = y - lastY;
            if (dx * dx + dy * dy >= tol2) {
                run->append(QPointF(x, y));
                lastX = x;
                lastY = y;
                pendingLast = false;
            } else {
                pendingLast = true;
            }
        }
        px = x;
        py = y;
        pcode = code;
    }
    if (pendingLast && !run->isEmpty())
        run->append(QPointF(px, py));
    flush(*run);
    out.resize(used);
}

} // namespace sv::map
