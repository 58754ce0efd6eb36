#include "map_view.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace sv::map {

namespace {
constexpr int kMaxFallbackLevels = 6;
constexpr double kWheelZoomPerNotch = 0.5;
constexpr double kKeyPanPx = 80.0;
constexpr double kFlingMinSpeed = 0.3; // px per ms
constexpr double kFlingDecay = 0.0035; // fraction of speed lost per ms
constexpr int64_t kFlingStepMs = 16;
} // namespace

MapView::MapView(QQuickItem *parent) : QQuickPaintedItem(parent), m_loader(new MapTileLoader(this)) {
    setFlag(ItemHasContents, true);
    setFlag(ItemIsFocusScope, true);
    setActiveFocusOnTab(true);
    setClip(true);
    setOpaquePainting(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptTouchEvents(true);
    setAcceptHoverEvents(false);
    connect(m_loader, &MapTileLoader::tileReady, this, &MapView::onTileReady);
    connect(m_loader, &MapTileLoader::tileFailed, this, &MapView::onTileFailed);
}

MapView::~MapView() {
    // The children outlive this body (the item base unparents them later): their signals must
    // not reach handlers that use this view's members any more.
    for (QQuickItem *child : childItems())
        QObject::disconnect(child, nullptr, this, nullptr);
    m_longPressTimer.cancel();
    m_flingTimer.cancel();
    m_tapTimer.cancel();
    m_loader->cancelAll();
    if (m_controller && m_controller != m_ownController) {
        m_controller->disconnect(this);
        m_controller->setReady(false);
    }
}

// ---- properties ----

void MapView::setController(MapController *c) {
    if (c == m_controller)
        return;
    if (m_controller)
        m_controller->disconnect(this);
    m_controller = c;
    emit controllerChanged();
    if (m_complete)
        attachController();
}

void MapView::setInitialCenter(const QGeoCoordinate &c) {
    if (c == m_initialCenter)
        return;
    m_initialCenter = c;
    emit initialCameraChanged();
}

void MapView::setInitialZoom(double z) {
    if (z == m_initialZoom)
        return;
    m_initialZoom = z;
    emit initialCameraChanged();
}

void MapView::setMinZoom(double z) {
    if (z == m_minZoom)
        return;
    m_minZoom = z;
    if (m_controller)
        m_controller->setZoomLimits(m_minZoom, m_maxZoom);
    emit zoomLimitsChanged();
}

void MapView::setMaxZoom(double z) {
    if (z == m_maxZoom)
        return;
    m_maxZoom = z;
    if (m_controller)
        m_controller->setZoomLimits(m_minZoom, m_maxZoom);
    emit zoomLimitsChanged();
}

void MapView::setBackgroundColor(const QColor &c) {
    if (c == m_background)
        return;
    m_background = c;
    update();
    emit backgroundColorChanged();
}

void MapView::setInteractive(bool on) {
    if (on == m_interactive)
        return;
    m_interactive = on;
    if (!on)
        cancelGesture();
    emit interactiveChanged();
}

const Camera &MapView::camera() const {
    static const Camera none{};
    return m_controller ? m_controller->camera() : none;
}

// ---- lifecycle ----

void MapView::componentComplete() {
    QQuickPaintedItem::componentComplete();
    m_complete = true;
    if (!m_controller) {
        m_ownController = new MapController(this);
        m_controller = m_ownController;
        emit controllerChanged();
    }
    attachController();
}

void MapView::attachController() {
    if (!m_controller)
        return;
    connect(m_controller, &MapController::cameraChanged, this, &MapView::cameraMoved);
    connect(m_controller, &QObject::destroyed, this, [this] { m_controller = nullptr; });
    m_controller->setZoomLimits(m_minZoom, m_maxZoom);
    m_controller->setViewport(size());
    if (!m_initialApplied && (m_initialCenter.isValid() || m_initialZoom >= 0)) {
        m_initialApplied = true;
        const GeoPoint c = m_initialCenter.isValid() ? GeoPoint{m_initialCenter.latitude(), m_initialCenter.longitude()}
                                                     : m_controller->center();
        m_controller->move(c, m_initialZoom >= 0 ? m_initialZoom : m_controller->zoom(), MapCameraEventKind::Program);
    }
    cameraMoved();
    updateReady();
}

void MapView::updateReady() {
    if (!m_controller)
        return;
    const bool ready = m_complete && width() > 0 && height() > 0 && window() != nullptr;
    m_controller->setReady(ready);
}

void MapView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size() && m_controller) {
        m_controller->setViewport(newGeometry.size());
        updateReady();
    }
}

void MapView::itemChange(ItemChange change, const ItemChangeData &value) {
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemChildAddedChange)
        childAdded(value.item);
    else if (change == ItemChildRemovedChange)
        childRemoved(value.item);
    else if (change == ItemSceneChange)
        updateReady();
}

void MapView::childAdded(QQuickItem *item) {
    if (auto *tiles = qobject_cast<MapTileLayer *>(item)) {
        m_layerIds.insert(tiles, m_nextLayerId++);
        connect(tiles, &MapLayerItem::layerChanged, this, [this, tiles] {
            // A changed description starts with no tiles.
            const quint32 old = m_layerIds.value(tiles);
            m_layerIds.insert(tiles, m_nextLayerId++);
            for (auto it = m_images.begin(); it != m_images.end();)
                it = it.key().layer == old ? m_images.erase(it) : std::next(it);
            layersChanged();
        });
        layersChanged();
    } else if (auto *layer = qobject_cast<MapLayerItem *>(item)) {
        connect(layer, &MapLayerItem::layerChanged, this, [this] {
            ++m_linesVersion;
            update();
        });
        // A growing track keeps the drawn image: only its new part is stroked (drawLines).
        if (auto *line = qobject_cast<MapPolyline *>(item))
            connect(line, &MapPolyline::pointsAppended, this, [this, line] {
                if (!line->dashPattern().isEmpty())
                    ++m_linesVersion; // a dash pattern is laid out over the whole line
                update();
            });
        ++m_linesVersion;
        update();
    } else if (auto *marker = qobject_cast<MapMarker *>(item)) {
        connect(marker, &MapMarker::coordinateChanged, this, [this] { polish(); });
        connect(marker, &MapMarker::alignmentChanged, this, [this] { polish(); });
        connect(marker, &QQuickItem::widthChanged, this, [this] { polish(); });
        connect(marker, &QQuickItem::heightChanged, this, [this] { polish(); });
        polish();
    }
}

void MapView::childRemoved(QQuickItem *item) {
    item->disconnect(this);
    // The item may be half destroyed here: look it up by address only.
    if (m_layerIds.contains(item)) {
        const quint32 old = m_layerIds.take(item);
        for (auto it = m_images.begin(); it != m_images.end();)
            it = it.key().layer == old ? m_images.erase(it) : std::next(it);
        layersChanged();
    } else {
        ++m_linesVersion;
        update();
    }
}

void MapView::layersChanged() {
    polish();
    update();
}

void MapView::cameraMoved() {
    polish();
    update();
}

void MapView::refresh() {
    m_failedAt.clear();
    requestTiles();
    update();
}

void MapView::updatePolish() {
    layoutMarkers();
    requestTiles();
}

void MapView::layoutMarkers() {
    const Camera &cam = camera();
    for (QQuickItem *child : childItems()) {
        auto *marker = qobject_cast<MapMarker *>(child);
        if (!marker)
            continue;
        marker->setPosition(marker->placement(cam.toScreen(marker->point())));
    }
}

std::vector<MapView::LayerState> MapView::tileLayers() const {
    std::vector<LayerState> out;
    for (QQuickItem *child : childItems()) {
        auto *layer = qobject_cast<MapTileLayer *>(child);
        if (!layer || !layer->isVisible())
            continue;
        out.push_back({layer, m_layerIds.value(layer), layer->generation()});
    }
    return out;
}

// ---- tiles ----

void MapView::requestTiles() {
    const Camera &cam = camera();
    std::vector<TileRequest> wanted;
    int pending = 0;
    const int64_t now = Scheduler::current().nowMs();
    ++m_useCounter;
    if (!cam.viewport.isEmpty()) {
        const QPointF mid(cam.viewport.width() / 2.0, cam.viewport.height() / 2.0);
        for (const LayerState &ls : tileLayers()) {
            const auto source = ls.layer->sharedSource();
            const int level = tileLevelFor(cam.zoom, source->minZoom, source->maxZoom);
            const TileRange r = visibleTiles(cam, level);
            if (r.isEmpty())
                continue;
            const double n = std::exp2(level);
            std::vector<std::pair<double, TileKey>> keys;
            keys.reserve(static_cast<size_t>(r.count()));
            QSet<TileKey> seen; // a view wider than the world shows a tile more than once
            for (int y = r.y0; y <= r.y1; ++y) {
                for (int x = r.x0; x <= r.x1; ++x) {
                    const TileKey key{ls.id, level, wrapTileX(x, level), y};
                    if (seen.contains(key))
                        continue;
                    seen.insert(key);
                    auto it = m_images.find(key);
                    if (it != m_images.end()) {
                        it->lastUsed = m_useCounter;
                        continue;
                    }
                    if (source->urlTemplate.isEmpty())
                        continue;
                    ++pending;
                    auto failed = m_failedAt.find(key);
                    if (failed != m_failedAt.end()) {
                        if (now - failed.value() < kRetryAfterMs)
                            continue;
                        m_failedAt.erase(failed);
                    }
                    const QPointF c = cam.worldToScreen({(x + 0.5) / n, (y + 0.5) / n});
                    const QPointF d = c - mid;
                    keys.push_back({d.x() * d.x() + d.y() * d.y(), key});
                }
            }
            std::sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
            for (const auto &[dist, key] : keys)
                wanted.push_back(
                    {key, fillTileUrl(source->urlTemplate, source->subdomains, key.x, key.y, key.z), source});
        }
    }
    if (pending != m_pendingTiles) {
        m_pendingTiles = pending;
        emit tilesChanged();
    }
    m_loader->want(wanted); // store hits come back synchronously through onTileReady
}

void MapView::onTileReady(const TileKey &key, const QImage &image) {
    m_images.insert(key, {image, m_useCounter});
    m_failedAt.remove(key);
    if (m_images.size() > m_memoryLimit)
        evictTiles();
    if (m_pendingTiles > 0)
        --m_pendingTiles;
    emit tilesChanged();
    update();
}

void MapView::onTileFailed(const TileKey &key) {
    m_failedAt.insert(key, Scheduler::current().nowMs());
    update();
}

void MapView::evictTiles() {
    std::vector<std::pair<quint64, TileKey>> order;
    order.reserve(static_cast<size_t>(m_images.size()));
    for (auto it = m_images.cbegin(); it != m_images.cend(); ++it)
        order.push_back({it->lastUsed, it.key()});
    std::sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    const size_t excess = order.size() - static_cast<size_t>(m_memoryLimit * 3 / 4);
    for (size_t i = 0; i < excess && i < order.size(); ++i) {
        if (order[i].first >= m_useCounter)
            break; // never drop what the current frame shows
        m_images.remove(order[i].second);
    }
}

// ---- drawing ----

void MapView::paint(QPainter *painter) { render(painter); }

void MapView::render(QPainter *p) {
    const Camera &cam = camera();
    p->fillRect(QRectF(0, 0, width(), height()), m_background);
    if (cam.viewport.isEmpty())
        return;
    for (const LayerState &ls : tileLayers())
        drawTileLayer(p, ls, cam);
    drawLines(p, cam);
    drawCircles(p, cam);
}

namespace {
// Tile edges rounded to whole pixels from world coordinates, so neighbours share edges exactly.
QRectF tileRect(const Camera &cam, int z, int x, int y) {
    const double n = std::exp2(z);
    const QPointF tl = cam.worldToScreen({x / n, y / n});
    const QPointF br = cam.worldToScreen({(x + 1) / n, (y + 1) / n});
    const double l = std::round(tl.x()), t = std::round(tl.y());
    return {l, t, std::round(br.x()) - l, std::round(br.y()) - t};
}
} // namespace

void MapView::drawTileLayer(QPainter *p, const LayerState &ls, const Camera &cam) {
    const auto source = ls.layer->sharedSource();
    const int level = tileLevelFor(cam.zoom, source->minZoom, source->maxZoom);
    const TileRange r = visibleTiles(cam, level);
    if (r.isEmpty())
        return;
    const double opacity = ls.layer->opacity();
    p->save();
    p->setOpacity(opacity);
    const double scale = worldSize(cam.zoom) / std::exp2(level) / kTileSize;
    p->setRenderHint(QPainter::SmoothPixmapTransform, std::abs(scale - 1.0) > 1e-6);
    for (int y = r.y0; y <= r.y1; ++y) {
        for (int x = r.x0; x <= r.x1; ++x) {
            const QRectF target = tileRect(cam, level, x, y);
            const int wx = wrapTileX(x, level);
            auto it = m_images.constFind(TileKey{ls.id, level, wx, y});
            if (it != m_images.cend())
                p->drawImage(target, it->image);
            else
                drawFallback(p, ls.id, level, wx, y, target, std::min(source->maxZoom, kMaxRequestLevel));
        }
    }
    p->restore();
}

bool MapView::drawFallback(QPainter *p, quint32 layerId, int z, int x, int y, const QRectF &target, int maxLevel) {
    // An already loaded parent, scaled up: its quarter (eighth...) that covers this tile.
    for (int k = 1; k <= kMaxFallbackLevels && z - k >= 0; ++k) {
        auto it = m_images.constFind(TileKey{layerId, z - k, x >> k, y >> k});
        if (it == m_images.cend())
            continue;
        const int span = 1 << k;
        const double part = kTileSize / span;
        const QRectF src((x - ((x >> k) << k)) * part, (y - ((y >> k) << k)) * part, part, part);
        p->drawImage(target, it->image, src);
        return true;
    }
    // Else loaded children of the next level, scaled down.
    if (z + 1 > maxLevel)
        return false;
    bool any = false;
    for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
            auto it = m_images.constFind(TileKey{layerId, z + 1, 2 * x + dx, 2 * y + dy});
            if (it == m_images.cend())
                continue;
            const QRectF quarter(target.x() + dx * target.width() / 2, target.y() + dy * target.height() / 2,
                                 target.width() / 2, target.height() / 2);
            p->drawImage(quarter, it->image);
            any = true;
        }
    }
    return any;
}

void MapView::drawLines(QPainter *p, const Camera &cam) {
    bool any = false;
    for (QQuickItem *child : childItems())
        if (auto *line = qobject_cast<MapPolyline *>(child); line && line->isVisible() && line->pointCount() >= 2)
            any = true;
    if (!any)
        return;
    const double ws = worldSize(cam.zoom);
    const WorldPoint tl = cam.screenToWorld({0, 0});
    LineCache &c = m_lineCache;
    const QSizeF size(std::ceil(cam.viewport.width() * 2), std::ceil(cam.viewport.height() * 2));
    double dx = (tl.x - c.origin.x) * ws, dy = (tl.y - c.origin.y) * ws;
    const bool valid = !c.image.isNull() && c.zoom == cam.zoom && c.viewport == cam.viewport &&
                       c.version == m_linesVersion && dx >= 0 && dy >= 0 && dx + cam.viewport.width() <= size.width() &&
                       dy + cam.viewport.height() <= size.height();
    if (!valid) {
        // Redraw around the view with half a view of margin on every side.
        Camera big = cam;
        big.viewport = size;
        c.image = QImage(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        c.image.fill(Qt::transparent);
        QPainter lp(&c.image);
        paintLines(&lp, big, QRectF(QPointF(0, 0), size));
        lp.end();
        c.zoom = cam.zoom;
        c.viewport = cam.viewport;
        c.version = m_linesVersion;
        c.origin = big.screenToWorld({0, 0});
        c.camera = big;
        c.drawnPoints.clear();
        for (QQuickItem *child : childItems())
            if (auto *line = qobject_cast<MapPolyline *>(child))
                c.drawnPoints.insert(line, line->pointCount());
        dx = (tl.x - c.origin.x) * ws;
        dy = (tl.y - c.origin.y) * ws;
    } else {
        strokeAppended(c);
    }
    p->drawImage(QPointF(-std::round(dx), -std::round(dy)), c.image);
}

void MapView::strokeAppended(LineCache &c) {
    QPainter lp;
    for (QQuickItem *child : childItems()) {
        auto *line = qobject_cast<MapPolyline *>(child);
        if (!line)
            continue;
        const qsizetype count = line->pointCount();
        const qsizetype drawn = c.drawnPoints.value(line, 0);
        c.drawnPoints.insert(line, count);
        if (count <= drawn || !line->isVisible() || line->lineWidth() <= 0 || count < 2)
            continue;
        // From the last point already drawn (the joint is covered by the round cap), or from the
        // start when the line had fewer than two points when the image was made.
        const auto &world = line->mapPath().worldPoints();
        if (!lp.isActive()) {
            lp.begin(&c.image);
            lp.setRenderHint(QPainter::Antialiasing, true);
        }
        lp.setPen(QPen(line->color(), line->lineWidth(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (const int k : c.camera.worldCopies()) {
            const Camera copy = c.camera.shiftedByWorlds(k);
            QPolygonF poly;
            poly.reserve(count - std::max<qsizetype>(drawn - 1, 0));
            for (qsizetype i = std::max<qsizetype>(drawn - 1, 0); i < count; ++i)
                poly.append(copy.worldToScreen(world[static_cast<size_t>(i)]));
            lp.drawPolyline(poly);
        }
    }
}

void MapView::paintLines(QPainter *p, const Camera &view0, const QRectF &view) {
    // Each copy of the world the view shows gets its own lines (a track across 180° longitude
    // shows on both sides).
    for (const int k : view0.worldCopies())
        paintLinesOnce(p, view0.shiftedByWorlds(k), view);
}

void MapView::paintLinesOnce(QPainter *p, const Camera &cam, const QRectF &view) {
    for (QQuickItem *child : childItems()) {
        auto *line = qobject_cast<MapPolyline *>(child);
        if (!line || !line->isVisible() || line->pointCount() < 2 || line->lineWidth() <= 0)
            continue;
        QPen pen(line->color(), line->lineWidth(), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p->setRenderHint(QPainter::Antialiasing, true);
        const QList<double> dash = line->dashPattern();
        if (!dash.isEmpty()) {
            // Dashed lines (mission legs: few points) are laid out whole, so the pattern repeats a
            // whole number of times along the full line.
            const auto &world = line->mapPath().worldPoints();
            QPolygonF poly;
            poly.reserve(static_cast<qsizetype>(world.size()));
            double length = 0;
            for (const WorldPoint &w : world) {
                const QPointF s = cam.worldToScreen(w);
                if (!poly.isEmpty())
                    length += QLineF(poly.last(), s).length();
                poly.append(s);
            }
            const QList<double> laid = dashLayout(length, dash);
            QList<qreal> inWidths;
            for (double v : laid)
                inWidths.append(v / line->lineWidth());
            if (inWidths.size() % 2)
                inWidths.append(inWidths); // Qt needs on/off pairs
            pen.setDashPattern(inWidths);
            pen.setCapStyle(Qt::FlatCap);
            p->setPen(pen);
            p->drawPolyline(poly);
            continue;
        }
        p->setPen(pen);
        line->mapPath().prepareFrame(cam, view, line->lineWidth(), 0.5, m_runs);
        // Stroked in short pieces: one long self-crossing stroke costs the rasteriser far more
        // than its pieces (a flown track crosses itself all the time).
        constexpr qsizetype kPiece = 48;
        for (const QPolygonF &run : m_runs) {
            for (qsizetype i = 0; i + 1 < run.size(); i += kPiece)
                p->drawPolyline(run.constData() + i, static_cast<int>(std::min(kPiece + 1, run.size() - i)));
        }
    }
}

void MapView::drawCircles(QPainter *p, const Camera &cam) {
    const QRectF view(0, 0, width(), height());
    for (QQuickItem *child : childItems()) {
        auto *circle = qobject_cast<MapCircle *>(child);
        if (!circle || !circle->isVisible() || circle->radius() <= 0)
            continue;
        const QPointF c = cam.toScreen(circle->centerPoint());
        const double r = metresToPixels(circle->radius(), circle->centerPoint().lat, cam.zoom);
        const double bw = circle->borderWidth();
        if (!QRectF(c.x() - r - bw, c.y() - r - bw, 2 * (r + bw), 2 * (r + bw)).intersects(view))
            continue;
        p->setRenderHint(QPainter::Antialiasing, true);
        p->setBrush(circle->color());
        if (bw > 0 && circle->borderColor().alpha() > 0)
            p->setPen(QPen(circle->borderColor(), bw));
        else
            p->setPen(Qt::NoPen);
        p->drawEllipse(c, r, r);
    }
    p->setBrush(Qt::NoBrush);
}

// ---- camera moves from input ----

void MapView::moveCamera(const Camera &cam, MapCameraEventKind::Kind kind) {
    if (m_controller)
        m_controller->move(cam.center, cam.zoom, kind);
}

void MapView::zoomAbout(QPointF pos, double zoom, MapCameraEventKind::Kind kind) {
    if (!m_controller)
        return;
    const double z = m_controller->clampZoom(zoom);
    moveCamera(camera().zoomedAbout(pos, z), kind);
}

int MapView::doubleTapIntervalMs() { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }

void MapView::pressAt(QPointF pos) {
    stopFling();
    if (m_tapTimer.isActive()) {
        m_tapTimer.cancel();
        const int near = std::max(QGuiApplication::styleHints()->startDragDistance(), 1) * 2;
        if ((pos - m_tapPos).manhattanLength() <= near) {
            // The second press of a double tap: no tap; a zoom on release or while it drags.
            m_secondPress = true;
            m_zoomDragging = false;
            m_zoomDragStart = camera();
            m_pressed = true;
            m_dragging = false;
            m_longPressFired = false;
            m_pressPos = pos;
            m_lastPos = pos;
            m_longPressTimer.cancel();
            return;
        }
        // Too far from the first click for a double click: that click was a tap after all.
        settleTap();
    }
    m_secondPress = false;
    m_pressed = true;
    m_dragging = false;
    m_longPressFired = false;
    m_pressPos = pos;
    m_lastPos = pos;
    m_samples.clear();
    m_gestureClock.start();
    m_samples.push_back({pos, 0});
    m_longPressTimer.cancel();
    m_longPressTimer = Scheduler::current().singleShot(kLongPressMs, this, [this] {
        if (!m_pressed || m_dragging)
            return;
        m_longPressFired = true;
        const GeoPoint g = camera().toGeo(m_pressPos);
        emit longPressed(m_pressPos, QGeoCoordinate(g.lat, g.lon));
    });
}

void MapView::moveTo(QPointF pos) {
    if (!m_pressed || m_pinching)
        return;
    if (m_secondPress) {
        const int threshold = QGuiApplication::styleHints()->startDragDistance();
        if (!m_zoomDragging && std::abs(pos.y() - m_pressPos.y()) < threshold)
            return;
        m_zoomDragging = true;
        if (!m_controller)
            return;
        // Zooms about the double tap's point, which stays under it.
        const double z =
            m_controller->clampZoom(m_zoomDragStart.zoom + (pos.y() - m_pressPos.y()) / kDragZoomPxPerLevel);
        moveCamera(m_zoomDragStart.zoomedAbout(m_pressPos, z), MapCameraEventKind::DoubleClick);
        return;
    }
    if (!m_dragging) {
        const int threshold = QGuiApplication::styleHints()->startDragDistance();
        if ((pos - m_pressPos).manhattanLength() < threshold)
            return;
        m_dragging = true;
        m_longPressTimer.cancel();
    }
    const QPointF delta = pos - m_lastPos;
    m_lastPos = pos;
    const qint64 t = m_gestureClock.elapsed();
    m_samples.push_back({pos, t});
    while (m_samples.size() > 2 && t - m_samples.front().t > 100)
        m_samples.erase(m_samples.begin());
    moveCamera(camera().pannedBy(delta), MapCameraEventKind::Drag);
}

void MapView::releaseAt(QPointF pos) {
    if (!m_pressed)
        return;
    m_pressed = false;
    m_longPressTimer.cancel();
    if (m_secondPress) {
        m_secondPress = false;
        if (!m_zoomDragging)
            zoomAbout(m_pressPos, std::round(camera().zoom) + 1.0, MapCameraEventKind::DoubleClick);
        m_zoomDragging = false;
        return;
    }
    if (m_dragging) {
        m_dragging = false;
        const qint64 t = m_gestureClock.elapsed();
        if (!m_samples.empty()) {
            const Sample &first = m_samples.front();
            const double dt = static_cast<double>(t - first.t);
            if (dt > 0 && t - m_samples.back().t < 50) {
                const QPointF v = (pos - first.pos) / dt;
                if (std::hypot(v.x(), v.y()) > kFlingMinSpeed)
                    startFling(v);
            }
        }
        return;
    }
    if (m_longPressFired)
        return;
    // A tap once no second press follows; the map position is the one under the click now.
    m_tapPos = pos;
    m_tapGeo = camera().toGeo(pos);
    m_tapTimer = Scheduler::current().singleShot(doubleTapIntervalMs(), this, [this] { settleTap(); });
}

void MapView::settleTap() {
    m_tapTimer.cancel();
    emit tapped(m_tapPos, QGeoCoordinate(m_tapGeo.lat, m_tapGeo.lon));
}

void MapView::cancelGesture() {
    m_pressed = false;
    m_dragging = false;
    m_secondPress = false;
    m_zoomDragging = false;
    m_tapTimer.cancel();
    m_pinching = false;
    m_longPressTimer.cancel();
    stopFling();
}

void MapView::startFling(QPointF velocity) {
    m_flingVelocity = velocity;
    m_flingTimer.cancel();
    m_flingTimer = Scheduler::current().periodic(kFlingStepMs, this, [this] {
        const QPointF step = m_flingVelocity * kFlingStepMs;
        moveCamera(camera().pannedBy(step), MapCameraEventKind::Fling);
        m_flingVelocity *= std::max(0.0, 1.0 - kFlingDecay * kFlingStepMs);
        if (std::hypot(m_flingVelocity.x(), m_flingVelocity.y()) < 0.02)
            stopFling();
    });
}

void MapView::stopFling() {
    m_flingTimer.cancel();
    m_flingVelocity = {};
}

void MapView::mousePressEvent(QMouseEvent *e) {
    if (!m_interactive || e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    forceActiveFocus(Qt::MouseFocusReason);
    pressAt(e->position());
    e->accept();
}

void MapView::mouseMoveEvent(QMouseEvent *e) { moveTo(e->position()); }

void MapView::mouseReleaseEvent(QMouseEvent *e) { releaseAt(e->position()); }

void MapView::mouseDoubleClickEvent(QMouseEvent *e) {
    if (!m_interactive || e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    // The press before this event already decided the gesture (pressAt): a double tap when it
    // came soon enough after a click. Only a double click sent without that press starts here.
    if (!m_pressed)
        pressAt(e->position());
    e->accept();
}

void MapView::mouseUngrabEvent() {
    m_pressed = false;
    m_dragging = false;
    m_secondPress = false;
    m_zoomDragging = false;
    m_longPressTimer.cancel();
}

void MapView::wheelEvent(QWheelEvent *e) {
    if (!m_interactive) {
        e->ignore();
        return;
    }
    const double notches = e->angleDelta().y() / 120.0;
    if (notches == 0.0) {
        e->ignore();
        return;
    }
    stopFling();
    zoomAbout(e->position(), camera().zoom + notches * kWheelZoomPerNotch, MapCameraEventKind::ScrollWheel);
    e->accept();
}

void MapView::touchEvent(QTouchEvent *e) {
    if (!m_interactive) {
        e->ignore();
        return;
    }
    const auto &points = e->points();
    QList<QEventPoint> active;
    for (const QEventPoint &pt : points)
        if (pt.state() != QEventPoint::Released)
            active.append(pt);
    if (active.size() >= 2) {
        const QPointF a = active[0].position(), b = active[1].position();
        const QPointF centroid = (a + b) / 2.0;
        const double dist = std::max(1.0, QLineF(a, b).length());
        if (!m_pinching) {
            m_pinching = true;
            m_pressed = false;
            m_dragging = false;
            m_secondPress = false;
            m_zoomDragging = false;
            m_tapTimer.cancel();
            m_longPressTimer.cancel();
            stopFling();
            m_pinchStartDistance = dist;
            m_pinchStartZoom = camera().zoom;
            m_pinchLastCentroid = centroid;
        } else {
            Camera cam = camera().pannedBy(centroid - m_pinchLastCentroid);
            const double z = m_controller
                                 ? m_controller->clampZoom(m_pinchStartZoom + std::log2(dist / m_pinchStartDistance))
                                 : cam.zoom;
            cam = cam.zoomedAbout(centroid, z);
            m_pinchLastCentroid = centroid;
            moveCamera(cam, MapCameraEventKind::Pinch);
        }
        e->accept();
        return;
    }
    if (m_pinching) {
        // Lifting one finger of a pinch ends it; the map does not start a drag from the rest.
        if (active.isEmpty())
            m_pinching = false;
        e->accept();
        return;
    }
    if (points.size() == 1) {
        const QEventPoint &pt = points.first();
        switch (pt.state()) {
            case QEventPoint::Pressed:
                forceActiveFocus(Qt::MouseFocusReason);
                pressAt(pt.position());
                break;
            case QEventPoint::Updated: moveTo(pt.position()); break;
            case QEventPoint::Released: releaseAt(pt.position()); break;
            default: break;
        }
    }
    e->accept();
}

void MapView::keyPressEvent(QKeyEvent *e) {
    if (!m_interactive) {
        e->ignore();
        return;
    }
    const Camera &cam = camera();
    const QPointF mid(width() / 2.0, height() / 2.0);
    switch (e->key()) {
        case Qt::Key_Left: moveCamera(cam.pannedBy({kKeyPanPx, 0}), MapCameraEventKind::Keyboard); break;
        case Qt::Key_Right: moveCamera(cam.pannedBy({-kKeyPanPx, 0}), MapCameraEventKind::Keyboard); break;
        case Qt::Key_Up: moveCamera(cam.pannedBy({0, kKeyPanPx}), MapCameraEventKind::Keyboard); break;
        case Qt::Key_Down: moveCamera(cam.pannedBy({0, -kKeyPanPx}), MapCameraEventKind::Keyboard); break;
        case Qt::Key_Plus:
        case Qt::Key_Equal: zoomAbout(mid, cam.zoom + 1.0, MapCameraEventKind::Keyboard); break;
        case Qt::Key_Minus: zoomAbout(mid, cam.zoom - 1.0, MapCameraEventKind::Keyboard); break;
        default: e->ignore(); return;
    }
    e->accept();
}

} // namespace sv::map
