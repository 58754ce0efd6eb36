/*
 * Holds the data behind the map's tile, polyline and circle layers, and places and tracks the
 * pointer for markers. The layers draw nothing themselves: setters store a value and emit
 * layerChanged, except that a single added point is announced by pointsAppended. Marker mouse and
 * touch events feed the same press, move and release methods, which tell a tap from a pan and
 * report positions through the parent MapView.
 */
#include "map_items.h"

#include "map_view.h"

#include <QGuiApplication>
#include <QStyleHints>

#include <cmath>

namespace sv::map {

// The item has no scene graph content and takes no mouse buttons, so presses reach what lies
// beneath. Visibility is forwarded as layerChanged, so one signal also tells listeners that a
// layer was hidden or shown.
MapLayerItem::MapLayerItem(QQuickItem *parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, false);
    setAcceptedMouseButtons(Qt::NoButton);
    connect(this, &QQuickItem::visibleChanged, this, &MapLayerItem::layerChanged);
}

// ---- MapTileLayer ----

MapTileLayer::MapTileLayer(QQuickItem *parent)
    : MapLayerItem(parent), m_source(std::make_shared<const MapTileSource>()) {}

// The setters of the tile layer all pass through here. The change is made on a copy and the
// pointer is swapped, so whoever still holds the previous source keeps it unaltered. An edit that
// leaves the source equal returns before m_generation grows, so that number counts real changes.
template <typename F>
void MapTileLayer::edit(F &&f) {
    auto next = std::make_shared<MapTileSource>(*m_source);
    f(*next);
    if (*next == *m_source)
        return;
    m_source = std::move(next);
    ++m_generation;
    emit layerChanged();
}

void MapTileLayer::setSource(const MapTileSource &source) {
    edit([&](MapTileSource &s) { s = source; });
}
void MapTileLayer::setUrlTemplate(const QString &v) {
    edit([&](MapTileSource &s) { s.urlTemplate = v; });
}
void MapTileLayer::setSubdomains(const QStringList &v) {
    edit([&](MapTileSource &s) { s.subdomains = v; });
}
void MapTileLayer::setMinZoom(int v) {
    edit([&](MapTileSource &s) { s.minZoom = v; });
}
void MapTileLayer::setMaxZoom(int v) {
    edit([&](MapTileSource &s) { s.maxZoom = v; });
}
void MapTileLayer::setHeaders(const QVariantMap &v) {
    edit([&](MapTileSource &s) { s.headers = v; });
}
void MapTileLayer::setUserAgentPackage(const QString &v) {
    edit([&](MapTileSource &s) { s.userAgentPackage = v; });
}

// ---- MapPolyline ----

MapPolyline::MapPolyline(QQuickItem *parent) : MapLayerItem(parent) {}

// Converts the whole path anew on each call, so its cost grows with the number of points.
QVariantList MapPolyline::path() const {
    QVariantList out;
    out.reserve(static_cast<qsizetype>(m_path.size()));
    for (const GeoPoint &p : m_path.points())
        out.append(QVariant::fromValue(QGeoCoordinate(p.lat, p.lon)));
    return out;
}

void MapPolyline::setPath(const QVariantList &coordinates) {
    std::vector<GeoPoint> pts;
    pts.reserve(static_cast<size_t>(coordinates.size()));
    for (const QVariant &v : coordinates) {
        // An entry of another type that can't be converted yields a default coordinate, which is
        // invalid, so it is skipped like an out-of-range one. The stored path can be shorter than
        // the list.
        const QGeoCoordinate c = v.value<QGeoCoordinate>();
        if (c.isValid())
            pts.push_back({c.latitude(), c.longitude()});
    }
    setPoints(pts);
}

void MapPolyline::setPoints(const std::vector<GeoPoint> &points) {
    m_path.assign(points);
    emit pathChanged();
    emit layerChanged();
}

// Emits pointsAppended in place of layerChanged, so a listener can tell one added point from a
// replaced path.
void MapPolyline::appendPoint(GeoPoint p) {
    m_path.append(p);
    emit pathChanged();
    emit pointsAppended();
}

void MapPolyline::appendCoordinate(const QGeoCoordinate &c) {
    if (c.isValid())
        appendPoint({c.latitude(), c.longitude()});
}

void MapPolyline::clear() {
    if (m_path.isEmpty())
        return;
    m_path.clear();
    emit pathChanged();
    emit layerChanged();
}

void MapPolyline::setColor(const QColor &c) {
    if (c == m_color)
        return;
    m_color = c;
    emit layerChanged();
}

void MapPolyline::setLineWidth(double w) {
    if (w == m_width)
        return;
    m_width = w;
    emit layerChanged();
}

void MapPolyline::setDashPattern(const QList<double> &d) {
    if (d == m_dash)
        return;
    m_dash = d;
    emit layerChanged();
}

MapPolylineSpec MapPolyline::spec() const {
    MapPolylineSpec s;
    s.points = m_path.points();
    s.color = m_color;
    s.width = m_width;
    s.dashPattern = m_dash;
    return s;
}

// Style members are set directly, without their setters, so that setPoints sends the only
// layerChanged once everything is in place.
void MapPolyline::setSpec(const MapPolylineSpec &spec) {
    m_color = spec.color;
    m_width = spec.width;
    m_dash = spec.dashPattern;
    setPoints(spec.points);
}

// ---- MapCircle ----

MapCircle::MapCircle(QQuickItem *parent) : MapLayerItem(parent) {}

void MapCircle::setCenter(const QGeoCoordinate &c) {
    const GeoPoint p{c.latitude(), c.longitude()};
    if (p == m_center)
        return;
    m_center = p;
    emit layerChanged();
}
void MapCircle::setRadius(double metres) {
    if (metres == m_radius)
        return;
    m_radius = metres;
    emit layerChanged();
}
void MapCircle::setColor(const QColor &c) {
    if (c == m_color)
        return;
    m_color = c;
    emit layerChanged();
}
void MapCircle::setBorderColor(const QColor &c) {
    if (c == m_borderColor)
        return;
    m_borderColor = c;
    emit layerChanged();
}
void MapCircle::setBorderWidth(double w) {
    if (w == m_borderWidth)
        return;
    m_borderWidth = w;
    emit layerChanged();
}

// ---- MapMarker ----

MapMarker::MapMarker(QQuickItem *parent) : QQuickItem(parent) {
    setTransformOrigin(QQuickItem::Center);
    setAcceptedMouseButtons(Qt::NoButton);
}

void MapMarker::setCoordinate(const QGeoCoordinate &c) {
    const GeoPoint p{c.latitude(), c.longitude()};
    if (p == m_point)
        return;
    m_point = p;
    emit coordinateChanged();
}

void MapMarker::setAlignment(Alignment a) {
    if (a == m_alignment)
        return;
    m_alignment = a;
    emit alignmentChanged();
}

void MapMarker::setHeading(double degrees) {
    if (degrees == m_heading)
        return;
    m_heading = degrees;
    // m_heading keeps the value as given; only the rotation is reduced. 450 turns the item by 90,
    // -90 stays -90, and a heading that isn't finite shows it unrotated.
    setRotation(std::isfinite(degrees) ? std::fmod(degrees, 360.0) : 0.0);
    emit headingChanged();
}

void MapMarker::setGesturesEnabled(bool on) {
    if (on == m_gestures)
        return;
    m_gestures = on;
    setAcceptedMouseButtons(on ? Qt::LeftButton : Qt::NoButton);
    setAcceptTouchEvents(on);
    emit gesturesEnabledChanged();
}

// Gives the item's top-left corner for a coordinate that falls on `screen`. A 40 by 20 marker at
// (100, 100) goes to (80, 90) when centred, otherwise to (80, 100), hanging below its point.
QPointF MapMarker::placement(QPointF screen) const {
    const double x = screen.x() - width() / 2.0;
    const double y = m_alignment == Center ? screen.y() - height() / 2.0 : screen.y();
    return {x, y};
}

// A marker without area is never hit, not even at its origin.
bool MapMarker::contains(const QPointF &point) const {
    if (width() <= 0.0 || height() <= 0.0)
        return false;
    return QQuickItem::contains(point);
}

// Null unless the direct parent is a MapView, so the pointer methods test the result.
MapView *MapMarker::view() const { return qobject_cast<MapView *>(parentItem()); }

// The gesture is tracked in scene and view coordinates, since the marker's own would shift if it
// moved along with the pointer.
void MapMarker::pointerPress(QPointF scenePos) {
    m_pressed = true;
    m_panning = false;
    m_pressScene = scenePos;
    if (MapView *v = view())
        m_lastView = v->mapFromScene(scenePos);
}

void MapMarker::pointerMove(QPointF scenePos) {
    if (!m_pressed)
        return;
    MapView *v = view();
    const QPointF pos = v ? v->mapFromScene(scenePos) : scenePos;
    const GeoPoint g = v ? v->camera().toGeo(pos) : GeoPoint{};
    const QGeoCoordinate coord(g.lat, g.lon);
    if (!m_panning) {
        // Until the threshold is reached nothing is emitted and m_lastView stays at the press, so
        // the first panUpdated carries the full travel so far. With a threshold of 10, a move of
        // (6, 5) sums to 11 and starts the pan.
        const int threshold = QGuiApplication::styleHints()->startDragDistance();
        if ((scenePos - m_pressScene).manhattanLength() < threshold)
            return;
        m_panning = true;
        emit panStarted(pos, coord);
    }
    const QPointF delta = pos - m_lastView;
    m_lastView = pos;
    emit panUpdated(pos, coord, delta);
}

void MapMarker::pointerRelease() {
    if (!m_pressed)
        return;
    m_pressed = false;
    // Flags are cleared before the signals go out, so an ungrab that follows finds no active pan
    // and panEnded isn't sent twice.
    if (m_panning) {
        m_panning = false;
        emit panEnded();
    } else {
        emit tapped();
    }
}

void MapMarker::mousePressEvent(QMouseEvent *e) {
    // An ignored press is offered to the items beneath; an accepted one makes the marker receive
    // the moves and the release.
    if (!m_gestures || e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    e->accept();
    pointerPress(e->scenePosition());
}

void MapMarker::mouseMoveEvent(QMouseEvent *e) { pointerMove(e->scenePosition()); }

void MapMarker::mouseReleaseEvent(QMouseEvent *) { pointerRelease(); }

// Losing the grab ends a pan that had started, while a press that hadn't become one is dropped
// without a tap.
void MapMarker::mouseUngrabEvent() {
    if (m_panning)
        emit panEnded();
    m_pressed = false;
    m_panning = false;
}

void MapMarker::touchEvent(QTouchEvent *e) {
    if (!m_gestures || e->points().size() != 1) {
        e->ignore();
        return;
    }
    const auto &pt = e->points().first();
    switch (pt.state()) {
        case QEventPoint::Pressed: pointerPress(pt.scenePosition()); break;
        case QEventPoint::Updated: pointerMove(pt.scenePosition()); break;
        case QEventPoint::Released: pointerRelease(); break;
        default: break;
    }
    e->accept();
}

} // namespace sv::map
