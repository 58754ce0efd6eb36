#include "map_path.h"

namespace sv::map {

void MapPath::clear() {
    m_world.clear();
    m_geo.clear();
}

void MapPath::append(GeoPoint p) {
    m_geo.push_back(p);
    m_world.push_back(project(p));
}

void MapPath::assign(const std::vector<GeoPoint> &points) {
    m_geo = points;
    m_world.clear();
    m_world.reserve(points.size());
    for (const GeoPoint &p : points)
        m_world.push_back(project(p));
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
