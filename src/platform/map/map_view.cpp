/*
 * Shows a pannable, zoomable map as a Qt Quick item. Input becomes a move request to the
 * controller, whose change signal schedules a polish and a repaint. The polish places the markers
 * and asks the loader for missing tiles, whose images land in a memory cache. The paint step then
 * brings a long-lived root node in line with the camera, the cache and the child items. Layer ids,
 * shape versions and the dropped-tiles flag tell that node what it must rebuild, so an ordinary
 * pan mostly moves transforms.
 */
#include "map_view.h"

#include "map_mesh.h"
#include "map_tile_node.h"

#include <QGuiApplication>
#include <QMatrix4x4>
#include <QPainter>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGImageNode>
#include <QSGRectangleNode>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <QSGTexture>
#include <QSGTransformNode>
#include <QSGVertexColorMaterial>
#include <QStyleHints>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace sv::map {

namespace {
constexpr int kMaxFallbackLevels = 6;
constexpr double kWheelZoomPerNotch = 0.5;
constexpr double kKeyPanPx = 80.0;
constexpr double kFlingMinSpeed = 0.3; // px per ms
constexpr double kFlingDecay = 0.0035; // fraction of speed lost per ms
constexpr int64_t kFlingStepMs = 16;
} // namespace

MapView::MapView(QQuickItem *parent) : QQuickItem(parent), m_loader(new MapTileLoader(this)) {
    // Without this flag the scene graph would never call updatePaintNode.
    setFlag(ItemHasContents, true);
    setFlag(ItemIsFocusScope, true);
    setActiveFocusOnTab(true);
    // Tiles and lines reach past the item's edges and would paint over its neighbours.
    setClip(true);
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
    // A controller given from outside may live on, so it is told that the view is gone. The view's
    // own one is a child object and is destroyed with it.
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
    // Before completion only the pointer is kept. componentComplete attaches it once the other
    // properties from QML are set.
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
    // moveTo and releaseAt do not look at m_interactive, so clearing the pressed state here is
    // what stops a drag already under way.
    if (!on)
        cancelGesture();
    emit interactiveChanged();
}

const Camera &MapView::camera() const {
    // A default camera stands in while there is no controller, so callers need no null test.
    static const Camera none{};
    return m_controller ? m_controller->camera() : none;
}

// ---- lifecycle ----

void MapView::componentComplete() {
    QQuickItem::componentComplete();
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
    // The controller can be destroyed before the view; from then on the null tests throughout this
    // class apply.
    connect(m_controller, &QObject::destroyed, this, [this] { m_controller = nullptr; });
    // Limits and size go in first, so the controller already has them when the initial move
    // arrives.
    m_controller->setZoomLimits(m_minZoom, m_maxZoom);
    m_controller->setViewport(size());
    // The initial camera is applied once in the view's life, so a controller swapped in later
    // keeps its own position. A negative zoom means unset: with only a centre given the
    // controller's zoom is kept, and with only a zoom given its centre is.
    if (!m_initialApplied && (m_initialCenter.isValid() || m_initialZoom >= 0)) {
        m_initialApplied = true;
        const GeoPoint c = m_initialCenter.isValid() ? GeoPoint{m_initialCenter.latitude(), m_initialCenter.longitude()}
                                                     : m_controller->center();
        m_controller->move(c, m_initialZoom >= 0 ? m_initialZoom : m_controller->zoom(), MapCameraEventKind::Program);
    }
    // Called directly as well, because a new controller may already stand somewhere else without
    // sending a change.
    cameraMoved();
    updateReady();
}

void MapView::updateReady() {
    if (!m_controller)
        return;
    // Each of these conditions can change on its own, so this is evaluated again on completion, on
    // a resize and when the item enters or leaves a window.
    const bool ready = m_complete && width() > 0 && height() > 0 && window() != nullptr;
    m_controller->setReady(ready);
}

void MapView::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Moving the item without resizing it does not concern the camera.
    if (newGeometry.size() != oldGeometry.size() && m_controller) {
        m_controller->setViewport(newGeometry.size());
        updateReady();
    }
}

void MapView::itemChange(ItemChange change, const ItemChangeData &value) {
    QQuickItem::itemChange(change, value);
    if (change == ItemChildAddedChange)
        childAdded(value.item);
    else if (change == ItemChildRemovedChange)
        childRemoved(value.item);
    else if (change == ItemSceneChange)
        updateReady();
}

// Sorts a new child by kind: a tile layer gets an id, a shape gets a version, a marker only asks
// for a new layout. MapTileLayer is tested before MapLayerItem because it is one too and would
// otherwise be taken for a shape.
void MapView::childAdded(QQuickItem *item) {
    if (auto *tiles = qobject_cast<MapTileLayer *>(item)) {
        m_layerIds.insert(tiles, m_nextLayerId++);
        connect(tiles, &MapLayerItem::layerChanged, this, [this, tiles] {
            // A changed description starts with no tiles.
            const quint32 old = m_layerIds.value(tiles);
            // The new id also shuts out late results: a tile of the old description that is still
            // decoding arrives under the old id, which no layer uses any more.
            m_layerIds.insert(tiles, m_nextLayerId++);
            dropLayerTiles(old);
            layersChanged();
        });
        layersChanged();
    } else if (auto *layer = qobject_cast<MapLayerItem *>(item)) {
        connect(layer, &MapLayerItem::layerChanged, this, [this, layer] { shapeChanged(layer); });
        connect(layer, &QQuickItem::visibleChanged, this, [this, layer] { shapeChanged(layer); });
        // A growing track rebuilds only the end of its mesh, and only once it shows.
        if (auto *line = qobject_cast<MapPolyline *>(item))
            connect(line, &MapPolyline::pointsAppended, this, [this, line] { lineAppended(line); });
        shapeChanged(layer);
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
        // Taking the id out of the table and using it to clear the cache needs nothing from the
        // item itself.
        dropLayerTiles(m_layerIds.take(item));
        layersChanged();
    } else {
        m_shapeVersions.remove(item);
        update();
    }
}

void MapView::dropLayerTiles(quint32 layerId) {
    for (auto it = m_images.begin(); it != m_images.end();)
        it = it.key().layer == layerId ? m_images.erase(it) : std::next(it);
    // Only images are freed here. Their textures and nodes belong to the scene graph and may be
    // touched only during a sync, so the flag leaves that work to the next one.
    m_tilesDropped = true;
}

void MapView::shapeChanged(const QQuickItem *item) {
    // The numbers come from one growing counter, so a mesh with an equal number is current. A new
    // item at the address of a deleted one still gets a number of its own.
    m_shapeVersions.insert(item, m_nextShapeVersion++);
    update();
}

void MapView::lineAppended(MapPolyline *line) {
    // A new point that moves no pixel of the map (within half a pixel of the drawn end, or
    // joined to it by a segment wholly out of view) waits for the next frame the map needs.
    const auto &world = line->mapPath().worldPoints();
    auto drawn = m_drawnEnds.constFind(line);
    // Without a recorded end the line has not been drawn yet, so there is nothing to measure
    // against and a visible line simply gets a frame.
    if (drawn == m_drawnEnds.cend() || world.size() < 2 || !line->isVisible() || line->lineWidth() <= 0) {
        if (line->isVisible())
            update();
        return;
    }
    const Camera &cam = camera();
    const QPointF end = cam.worldToScreen(world.back()), from = cam.worldToScreen(*drawn);
    if (std::abs(end.x() - from.x()) < 0.5 && std::abs(end.y() - from.y()) < 0.5)
        return;
    // The view is widened by the line's width and a pixel, so a stroke whose centre runs just
    // outside still counts as shown.
    const double m = line->lineWidth() + 1.0;
    QRectF view(-m, -m, width() + 2 * m, height() + 2 * m);
    // QRectF::intersects is false for a rectangle without width or height, so an exactly
    // horizontal or vertical segment needs this half pixel on each side.
    const QRectF seg = QRectF(from, end).normalized().adjusted(-0.5, -0.5, 0.5, 0.5);
    bool shown = false;
    // A segment can be out of view in one copy of the world and visible in the next, one world
    // width further.
    for (const int k : cam.worldCopies())
        shown = shown || seg.translated(k * worldSize(cam.zoom), 0).intersects(view);
    if (shown)
        update();
}

void MapView::layersChanged() {
    polish();
    update();
}

void MapView::cameraMoved() {
    // Both calls only schedule work, so several camera moves within one frame lead to one layout
    // and one repaint.
    polish();
    update();
}

void MapView::refresh() {
    // Forgetting the failures lets those tiles be asked for now instead of after the retry delay.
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

// Lists the visible tile layers in child order, which syncTiles treats as bottom to top. A hidden
// layer is left out, so its tiles are no longer requested and its nodes are deleted at the next
// sync.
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
    // Collects the visible tiles that are neither cached nor freshly failed, layer by layer and
    // nearest to the middle first. The loader takes the list as complete and drops whatever is not
    // on it, so every visible layer has to be in the same call.
    std::vector<TileRequest> wanted;
    int pending = 0;
    const int64_t now = Scheduler::current().nowMs();
    // Each cached tile in view is stamped with this number below, which lets evictTiles tell what
    // is on screen from what is older.
    ++m_useCounter;
    // An empty viewport leaves the list empty, and the call to the loader at the end then drops
    // its outstanding requests.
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
                    // The key has the wrapped column. Level 2 has four columns, so x = 1 and x = 5
                    // both become column 1 and the tile is asked for once.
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
                    // Counted before the failure test, so a tile waiting for its retry still
                    // counts as pending.
                    ++pending;
                    auto failed = m_failedAt.find(key);
                    if (failed != m_failedAt.end()) {
                        // No timer is set for the retry; it happens in the first pass that runs
                        // after the delay.
                        if (now - failed.value() < kRetryAfterMs)
                            continue;
                        m_failedAt.erase(failed);
                    }
                    // Uses the unwrapped x, because the distance must be that of the copy on
                    // screen. Adding 0.5 gives the tile's centre.
                    const QPointF c = cam.worldToScreen({(x + 0.5) / n, (y + 0.5) / n});
                    const QPointF d = c - mid;
                    keys.push_back({d.x() * d.x() + d.y() * d.y(), key});
                }
            }
            // Squared distances sort like distances, so no root is taken. Only the distance is
            // compared, as TileKey has no ordering.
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
    // The image gets the current pass's number, which protects it from the eviction that its own
    // arrival may set off.
    m_images.insert(key, {image, m_useCounter});
    m_failedAt.remove(key);
    if (m_images.size() > m_memoryLimit)
        evictTiles();
    // A result can belong to a tile that the latest pass did not count, so the counter is kept
    // from going below zero.
    if (m_pendingTiles > 0)
        --m_pendingTiles;
    emit tilesChanged();
    update();
}

void MapView::onTileFailed(const TileKey &key) {
    // requestTiles measures the retry delay from this time. The tile stays in the pending count.
    m_failedAt.insert(key, Scheduler::current().nowMs());
    update();
}

void MapView::evictTiles() {
    std::vector<std::pair<quint64, TileKey>> order;
    order.reserve(static_cast<size_t>(m_images.size()));
    for (auto it = m_images.cbegin(); it != m_images.cend(); ++it)
        order.push_back({it->lastUsed, it.key()});
    std::sort(order.begin(), order.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    // Trims to three quarters of the limit, so that not every further tile sets off another sort.
    // With a limit of 400, image 401 gives an excess of 401 - 300 = 101, and the 101 least
    // recently used go. If the current pass uses more than that, the cache stays larger.
    const size_t excess = order.size() - static_cast<size_t>(m_memoryLimit * 3 / 4);
    for (size_t i = 0; i < excess && i < order.size(); ++i) {
        if (order[i].first >= m_useCounter)
            break; // never drop what the current frame shows
        m_images.remove(order[i].second);
        m_tilesDropped = true;
    }
}

// ---- scene graph ----

namespace {
// Tile edges rounded to whole pixels from world coordinates, so neighbours share edges exactly.
QRectF tileRect(const Camera &cam, int z, int x, int y) {
    const double n = std::exp2(z);
    const QPointF tl = cam.worldToScreen({x / n, y / n});
    const QPointF br = cam.worldToScreen({(x + 1) / n, (y + 1) / n});
    // Position and size both come from rounded edges. Edges at 10.4 and 266.6 become 10 and 267, a
    // width of 257, and the next tile starts at 267 as well, so no gap or overlap appears.
    const double l = std::round(tl.x()), t = std::round(tl.y());
    return {l, t, std::round(br.x()) - l, std::round(br.y()) - t};
}

// Maps a rectangle of size `source` at the origin onto `target`. The scale is applied to a point
// first and the shift second, although they are written the other way round.
QMatrix4x4 placement(const QRectF &target, const QSizeF &source) {
    QMatrix4x4 m;
    m.translate(static_cast<float>(target.x()), static_cast<float>(target.y()));
    m.scale(static_cast<float>(target.width() / source.width()), static_cast<float>(target.height() / source.height()));
    return m;
}

QMatrix4x4 translation(QPointF t) {
    QMatrix4x4 m;
    m.translate(static_cast<float>(t.x()), static_cast<float>(t.y()));
    return m;
}

// Points per mesh piece of a long line: an append rebuilds only the last piece.
constexpr std::size_t kPiecePoints = 2048;
// Lines with more points drawn than this lose their soft edges (a third of the triangles): on a
// software rasteriser a dense track's triangles cost more than its edges show.
constexpr std::size_t kSoftEdgePoints = 16384;

// These totals cover every map view in the process. They are atomic because syncs may run on
// render threads while another thread reads them.
std::atomic<qint64> g_syncs{0};
std::atomic<qint64> g_syncNanos{0};
std::atomic<qint64> g_lastSyncNanos{0};

// Drops the entries of `entries` the frame `frame` did not show, through `drop`.
template <typename Entries, typename Drop>
void dropUnseen(Entries &entries, quint64 frame, Drop &&drop) {
    // Each entry in use was stamped with this frame's number during the sync; the others belong to
    // items that are gone, hidden or have nothing to draw. `drop` runs before the erase, while the
    // entry still holds its pointers.
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->second.frame == frame) {
            ++it;
            continue;
        }
        drop(it->first, it->second);
        it = entries.erase(it);
    }
}

QSGGeometry *newMeshGeometry() {
    // The index type has to match the std::uint32_t values that fillGeometry copies in.
    auto *g = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0, 0, QSGGeometry::UnsignedIntType);
    g->setDrawingMode(QSGGeometry::DrawTriangles);
    return g;
}

void fillGeometry(QSGGeometry *g, const Mesh &mesh) {
    // The vertices are copied as raw bytes, so MeshVertex must keep the memory layout of Qt's
    // coloured 2D point.
    g->allocate(static_cast<int>(mesh.vertices.size()), static_cast<int>(mesh.indices.size()));
    if (!mesh.vertices.empty())
        std::memcpy(g->vertexData(), mesh.vertices.data(), mesh.vertices.size() * sizeof(MeshVertex));
    if (!mesh.indices.empty())
        std::memcpy(g->indexData(), mesh.indices.data(), mesh.indices.size() * sizeof(std::uint32_t));
    // These marks are not enough by themselves: the nodes that use the geometry must be marked
    // dirty too, which syncLines and syncCircles do.
    g->markVertexDataDirty();
    g->markIndexDataDirty();
}

QSGGeometryNode *newMeshNode(QSGGeometry *shared) {
    auto *node = new QSGGeometryNode;
    node->setGeometry(shared); // owned by the line or circle, shared by its world copies
    auto *material = new QSGVertexColorMaterial;
    node->setMaterial(material);
    node->setFlag(QSGNode::OwnsMaterial);
    return node;
}
} // namespace

// The view's root node: owns what outlives one frame (tile textures and nodes, line meshes)
// and lays them out for the camera.
class MapSceneNode : public QSGNode {
public:
    explicit MapSceneNode(QQuickWindow *window)
        : m_software(window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
        // The order of the children is the paint order: background, then tiles, then shapes.
        m_background = window->createRectangleNode();
        appendChildNode(m_background);
        appendChildNode(&m_tiles);
        // m_tiles and m_shapes are members of this node, so the scene graph must not delete them
        // as children.
        m_tiles.setFlag(OwnedByParent, false);
        appendChildNode(&m_shapes);
        m_shapes.setFlag(OwnedByParent, false);
    }
    ~MapSceneNode() override {
        // Nodes first (some are not in the tree now), then what they point at.
        for (auto &[id, layer] : m_layers)
            deleteLayer(layer);
        for (auto &[item, line] : m_lines)
            deleteLine(line);
        for (auto &[item, circle] : m_circles)
            deleteCircle(circle);
        delete m_painter;
        endWarmUp();
        removeChildNode(&m_tiles);
        removeChildNode(&m_shapes);
        qDeleteAll(m_textures);
    }

    void sync(MapView *view);

private:
    // A reusable place for one tile picture. Either `image` or `quad` is set, depending on the
    // renderer, and it is a child of `transform`. A slot that is not attached has no parent to
    // delete it, so its transform must be deleted by hand.
    struct TileNode {
        QSGTransformNode *transform = nullptr;
        QSGImageNode *image = nullptr; // the software renderer's
        TileQuadNode *quad = nullptr;  // the hardware path's
        bool attached = false;
        quint64 frame = 0;
    };
    struct Layer {
        QSGOpacityNode *opacity = nullptr;
        QHash<TileKey, TileNode> tiles;  // by key with the unwrapped column
        std::vector<TileNode> fallbacks; // parts of other levels' tiles standing in; reused
        quint64 frame = 0;
    };
    // What was built for one line, together with the inputs it was built from; a different
    // version, zoom or revision calls for a new build. The line owns `pieces`, and the nodes under
    // each entry of `copies` only point at them.
    struct Line {
        quint64 version = 0;
        double zoom = -1;
        std::uint64_t revision = 0;
        std::uint64_t generation = 0;
        bool dashed = false;
        bool softEdges = true;
        // The mesh is built relative to this point. That keeps its float coordinates small at deep
        // zooms and lets a pan move a transform instead of every vertex.
        WorldPoint anchor;
        std::vector<std::uint32_t> kept;        // indices of the points in the mesh
        std::vector<std::vector<QPointF>> runs; // the drawn points, px from the anchor at `zoom`
        std::vector<QSGGeometry *> pieces;
        std::vector<QSGTransformNode *> copies; // one per world copy shown; a node per piece
        QColor color;
        double width = 0;
        quint64 frame = 0;
    };
    struct Circle {
        quint64 version = 0;
        double zoom = -1;
        double radiusPx = 0;
        QSGGeometry *geometry = nullptr;
        QSGTransformNode *transform = nullptr;
        QPointF at;
        QColor fill, border;
        double borderWidth = 0;
        quint64 frame = 0;
    };
    // Paints lines and circles where the scene graph has no geometry (the software renderer).
    class Painter : public QSGRenderNode {
    public:
        explicit Painter(MapSceneNode *scene) : m_scene(scene) {}
        void render(const RenderState *state) override;
        // An empty answer promises that painting changes no renderer state, which render() keeps
        // by saving and restoring the painter.
        StateFlags changedStates() const override { return {}; }
        // Tells the renderer that painting stays within rect(), which sync() keeps at the view's
        // size.
        RenderingFlags flags() const override { return BoundedRectRendering; }
        QRectF rect() const override { return m_rect; }
        QRectF m_rect;
        QQuickWindow *m_window = nullptr;

    private:
        MapSceneNode *m_scene;
    };

    QSGTexture *texture(MapView *view, const TileKey &key);
    // Shows `source` (texture pixels) of a texture on `target` through a tile node (made on first use).
    // `exact`: each texture pixel lands on one window pixel, so sampling the nearest pixel gives
    // the same picture as filtering, at a fraction of a software renderer's cost.
    void show(Layer &layer, TileNode &t, QQuickWindow *window, QSGTexture *tex, const QRectF &source,
              const QRectF &target, bool exact = false);
    // Places the tiles; true when the bottom layer's opaque tiles cover the whole view.
    bool syncTiles(MapView *view, const Camera &cam);
    // Where the view's pixels fall in the window, taken once per frame: a tile lands one texture
    // pixel per window pixel when the view only moved in the window, by whole device pixels.
    struct PixelGrid {
        bool translateOnly = false;
        QPointF origin; // the view's (0,0) in device pixels
        double dpr = 1;
    };
    static PixelGrid pixelGrid(MapView *view);
    void placeTile(MapView *view, Layer &layer, const TileKey &nodeKey, QSGTexture *tex, const QRectF &target,
                   const PixelGrid &grid);
    void placeFallback(Layer &layer, std::size_t &used, QSGTexture *tex, const QRectF &source, const QRectF &target,
                       QQuickWindow *window);
    bool fallback(MapView *view, Layer &layer, std::size_t &used, quint32 layerId, int z, int x, int y,
                  const QRectF &target, int maxLevel);
    void syncLines(MapView *view, const Camera &cam);
    void buildLine(MapView *view, Line &line, const MapPolyline *item, const Camera &cam, bool appendOnly);
    void syncCircles(MapView *view, const Camera &cam);
    void dropTextures(MapView *view);
    void deleteLayer(Layer &layer);
    void deleteLine(Line &line);
    void deleteCircle(Circle &circle);

    const bool m_software;
    QSGRectangleNode *m_background = nullptr;
    QSGNode m_tiles;
    QSGNode m_shapes;
    Painter *m_painter = nullptr;
    // Owned here, under the same wrapped keys as the view's image cache. A texture lives until its
    // image has left that cache and a sync has followed.
    QHash<TileKey, QSGTexture *> m_textures;
    std::map<quint32, Layer> m_layers;
    std::vector<quint32> m_layerOrder;
    std::map<const QQuickItem *, Line> m_lines;
    std::map<const QQuickItem *, Circle> m_circles;
    // What is to be painted, in order. On the hardware path the line and circle code clears it
    // after making or deleting nodes, so that sync() attaches the nodes of the shapes shown anew.
    std::vector<const QQuickItem *> m_shapeOrder;
    // The painter runs after the sync and works from this copy instead of the view's live camera.
    Camera m_camera;
    quint64 m_frame = 0;
    // The first time tiles are drawn scaled (a wheel step, or coarser tiles standing in for missing
    // ones) the GL driver builds its program for filtered sampling; a software rasteriser compiles
    // it then, which alone made that frame some 30 ms longer. So once, on the frame after the
    // first tiles, an empty quad is drawn with filtering on, and taken away on the next frame.
    enum class WarmUp { Waiting, Due, Done };
    void warmUpFiltering(MapView *view);
    void endWarmUp();
    WarmUp m_warmUp = WarmUp::Waiting;
    TileQuadNode *m_warmUpNode = nullptr;
};

QSGTexture *MapSceneNode::texture(MapView *view, const TileKey &key) {
    auto it = m_textures.constFind(key);
    if (it != m_textures.cend())
        return *it;
    auto image = view->m_images.constFind(key);
    if (image == view->m_images.cend() || image->image.isNull())
        return nullptr;
    QSGTexture *tex = view->window()->createTextureFromImage(image->image);
    tex->setFiltering(QSGTexture::Linear);
    m_textures.insert(key, tex);
    view->m_textureUploads.fetch_add(1, std::memory_order_relaxed);
    return tex;
}

void MapSceneNode::dropTextures(MapView *view) {
    // Tiles that left the memory cache take their texture and nodes with them.
    for (auto &[id, layer] : m_layers) {
        for (auto it = layer.tiles.begin(); it != layer.tiles.end();) {
            // Nodes are kept under the unwrapped column but images under the wrapped one, so the
            // key is converted before the lookup.
            const TileKey k{it.key().layer, it.key().z, wrapTileX(it.key().x, it.key().z), it.key().y};
            if (view->m_images.contains(k)) {
                ++it;
                continue;
            }
            if (it->attached)
                layer.opacity->removeChildNode(it->transform);
            delete it->transform;
            it = layer.tiles.erase(it);
        }
        // A fallback slot does not record whose tile it shows, so all of them are taken out.
        // syncTiles attaches those it needs again.
        for (TileNode &f : layer.fallbacks)
            if (f.attached) {
                layer.opacity->removeChildNode(f.transform);
                f.attached = false;
            }
    }
    // Textures go last, after the nodes that showed them have been deleted or detached.
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (view->m_images.contains(it.key())) {
            ++it;
            continue;
        }
        delete it.value();
        it = m_textures.erase(it);
    }
}

void MapSceneNode::deleteLayer(Layer &layer) {
    // Attached tiles are deleted with the opacity node as its children. Detached ones have no
    // parent and would leak.
    for (TileNode &t : layer.tiles)
        if (!t.attached)
            delete t.transform;
    for (TileNode &t : layer.fallbacks)
        if (!t.attached)
            delete t.transform;
    if (layer.opacity->parent())
        layer.opacity->parent()->removeChildNode(layer.opacity);
    delete layer.opacity; // with the attached tiles
    layer.tiles.clear();
    layer.fallbacks.clear();
}

void MapSceneNode::deleteLine(Line &line) {
    // The copies go before the pieces, because their nodes point at the pieces' geometry.
    for (QSGTransformNode *copy : line.copies) {
        if (copy->parent())
            copy->parent()->removeChildNode(copy);
        delete copy;
    }
    line.copies.clear();
    qDeleteAll(line.pieces);
    line.pieces.clear();
}

void MapSceneNode::deleteCircle(Circle &circle) {
    if (circle.transform) {
        if (circle.transform->parent())
            circle.transform->parent()->removeChildNode(circle.transform);
        delete circle.transform;
    }
    delete circle.geometry;
    circle.transform = nullptr;
    circle.geometry = nullptr;
}

// Brings the whole scene in line with the view for one frame. The scene graph blocks the GUI
// thread meanwhile, which is why the view's members can be read here directly.
void MapSceneNode::sync(MapView *view) {
    ++m_frame;
    // The warm-up quad borrows a cached tile's texture, so it must be gone before dropTextures can
    // delete that texture.
    endWarmUp();
    const Camera &cam = view->camera();
    m_camera = cam;
    if (m_background->color() != view->m_background)
        m_background->setColor(view->m_background);
    if (view->m_tilesDropped) {
        view->m_tilesDropped = false;
        dropTextures(view);
    }
    const bool covered = syncTiles(view, cam);
    warmUpFiltering(view);
    // Under tiles that are opaque and fill the view the background would be painted for nothing,
    // so its rectangle becomes empty.
    const QRectF background = covered ? QRectF() : QRectF(0, 0, view->width(), view->height());
    if (m_background->rect() != background)
        m_background->setRect(background);
    view->m_backgroundDrawn.store(!covered, std::memory_order_relaxed);
    syncLines(view, cam);
    syncCircles(view, cam);
    // The shapes in the order of the view's children.
    std::vector<const QQuickItem *> order;
    for (QQuickItem *child : view->childItems()) {
        if (auto it = m_lines.find(child); it != m_lines.end() && it->second.frame == m_frame)
            order.push_back(child);
    }
    // A second pass over the children puts all circles after all lines, so a circle is painted
    // over a line even when it was declared first.
    for (QQuickItem *child : view->childItems()) {
        if (auto it = m_circles.find(child); it != m_circles.end() && it->second.frame == m_frame)
            order.push_back(child);
    }
    if (m_software) {
        if (!m_painter) {
            m_painter = new Painter(this);
            m_painter->m_window = view->window();
            m_shapes.appendChildNode(m_painter);
            // This node's destructor deletes the painter, so its parent must not do so as well.
            m_painter->setFlag(OwnedByParent, false);
        }
        m_painter->m_rect = QRectF(0, 0, view->width(), view->height());
        m_shapeOrder = std::move(order);
        // The painter reads the lines, circles and camera afresh each time it renders, and nothing
        // else would tell the renderer that they changed.
        m_painter->markDirty(DirtyMaterial);
        return;
    }
    if (order != m_shapeOrder) {
        // removeChildNode only detaches; the nodes still belong to their lines and circles and are
        // put back below in the new order.
        while (QSGNode *n = m_shapes.firstChild())
            m_shapes.removeChildNode(n);
        for (const QQuickItem *item : order) {
            if (auto l = m_lines.find(item); l != m_lines.end()) {
                for (QSGTransformNode *copy : l->second.copies)
                    if (!copy->parent())
                        m_shapes.appendChildNode(copy);
            } else if (auto c = m_circles.find(item); c != m_circles.end() && c->second.transform) {
                m_shapes.appendChildNode(c->second.transform);
            }
        }
        m_shapeOrder = std::move(order);
    }
}

void MapSceneNode::warmUpFiltering(MapView *view) {
    // The software renderer has no program to build, and without a texture there is nothing to
    // sample yet.
    if (m_software || m_textures.isEmpty() || m_warmUp == WarmUp::Done)
        return;
    if (m_warmUp == WarmUp::Waiting) {
        // The first tiles are shown as they are; the next frame does the work.
        m_warmUp = WarmUp::Due;
    } else {
        m_warmUpNode = new TileQuadNode;
        // No rectangle is set, so the quad has no area and covers no pixel, yet it goes through
        // the filtered drawing path.
        m_warmUpNode->setTexture(*m_textures.cbegin());
        m_warmUpNode->setFiltering(QSGTexture::Linear);
        m_tiles.appendChildNode(m_warmUpNode);
        m_warmUp = WarmUp::Done;
    }
    // Queued, so that update() runs on the GUI thread and not in the middle of this sync. It is
    // needed both times: once to get the frame that draws the quad and once to get the frame that
    // removes it.
    QMetaObject::invokeMethod(
        view, [view] { view->update(); }, Qt::QueuedConnection);
}

void MapSceneNode::endWarmUp() {
    if (!m_warmUpNode)
        return;
    m_tiles.removeChildNode(m_warmUpNode);
    delete m_warmUpNode;
    m_warmUpNode = nullptr;
}

void MapSceneNode::show(Layer &layer, TileNode &t, QQuickWindow *window, QSGTexture *tex, const QRectF &source,
                        const QRectF &target, bool exact) {
    const QSGTexture::Filtering filtering = exact ? QSGTexture::Nearest : QSGTexture::Linear;
    if (!t.transform) {
        t.transform = new QSGTransformNode;
        if (m_software) {
            t.image = window->createImageNode();
            // m_textures owns the texture, and several nodes can show it at once.
            t.image->setOwnsTexture(false);
            t.image->setFiltering(QSGTexture::Linear);
            t.image->setRect(QRectF(0, 0, kTileSize, kTileSize));
            t.transform->appendChildNode(t.image);
        } else {
            t.quad = new TileQuadNode;
            t.quad->setRect(QRectF(0, 0, kTileSize, kTileSize));
            t.transform->appendChildNode(t.quad);
        }
    }
    if (t.image) {
        // Each value is compared before it is set, so an unchanged tile gives the renderer no
        // work. TileQuadNode makes these tests in its own setters.
        if (t.image->texture() != tex)
            t.image->setTexture(tex);
        if (t.image->sourceRect() != source)
            t.image->setSourceRect(source);
        if (t.image->filtering() != filtering)
            t.image->setFiltering(filtering);
    } else {
        t.quad->setTexture(tex);
        t.quad->setSourceRect(source);
        t.quad->setFiltering(filtering);
    }
    // The picture keeps its fixed square of kTileSize; where and how large it appears comes from
    // this matrix alone.
    const QMatrix4x4 m = placement(target, QSizeF(kTileSize, kTileSize));
    if (t.transform->matrix() != m)
        t.transform->setMatrix(m);
    if (!t.attached) {
        layer.opacity->appendChildNode(t.transform);
        t.attached = true;
    }
    t.frame = m_frame;
}

MapSceneNode::PixelGrid MapSceneNode::pixelGrid(MapView *view) {
    PixelGrid grid;
    bool ok = false;
    const QTransform toScene = view->itemTransform(nullptr, &ok);
    // QTransform orders its types from none through translation to scaling and rotation, so this
    // accepts only an unmoved or purely shifted view.
    grid.translateOnly = ok && toScene.type() <= QTransform::TxTranslate;
    grid.dpr = view->window()->effectiveDevicePixelRatio();
    grid.origin = toScene.map(QPointF(0, 0)) * grid.dpr;
    return grid;
}

void MapSceneNode::placeTile(MapView *view, Layer &layer, const TileKey &nodeKey, QSGTexture *tex, const QRectF &target,
                             const PixelGrid &grid) {
    // One texture pixel per window pixel: the tile is drawn at its own size in device pixels, at
    // a whole device pixel.
    const auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-3; };
    const QSize size = tex->textureSize();
    // At a pixel ratio of 1.5, a tile edge at x = 10 falls on device pixel 15 and can be sampled
    // exactly, while x = 11 falls on 16.5 and needs filtering. The tolerance absorbs
    // floating-point error.
    const QPointF at = grid.origin + target.topLeft() * grid.dpr;
    const bool exact = grid.translateOnly && std::abs(target.width() * grid.dpr - size.width()) < 1e-3 &&
                       std::abs(target.height() * grid.dpr - size.height()) < 1e-3 && whole(at.x()) && whole(at.y());
    // The node's key has the unwrapped column, so a tile visible in two world copies gets two
    // nodes that share one texture.
    show(layer, layer.tiles[nodeKey], view->window(), tex, QRectF(QPointF(0, 0), size), target, exact);
}

void MapSceneNode::placeFallback(Layer &layer, std::size_t &used, QSGTexture *tex, const QRectF &source,
                                 const QRectF &target, QQuickWindow *window) {
    // Slots are handed out from the front again in each frame. `used` ends as the number in use,
    // and syncTiles detaches the slots behind it.
    if (used == layer.fallbacks.size())
        layer.fallbacks.emplace_back();
    show(layer, layer.fallbacks[used++], window, tex, source, target);
}

bool MapSceneNode::fallback(MapView *view, Layer &layer, std::size_t &used, quint32 layerId, int z, int x, int y,
                            const QRectF &target, int maxLevel) {
    // An already loaded parent, scaled up: its quarter (eighth...) that covers this tile.
    for (int k = 1; k <= kMaxFallbackLevels && z - k >= 0; ++k) {
        QSGTexture *tex = texture(view, TileKey{layerId, z - k, x >> k, y >> k});
        if (!tex)
            continue;
        const int span = 1 << k;
        const double part = kTileSize / span;
        // For x = 13 and k = 2 the ancestor is column 13 >> 2 = 3, which covers columns 12 to 15.
        // The tile is number 13 - 12 = 1 of these four, so the source starts one quarter of the
        // way across.
        const QRectF src((x - ((x >> k) << k)) * part, (y - ((y >> k) << k)) * part, part, part);
        placeFallback(layer, used, tex, src, target, view->window());
        return true;
    }
    // Else loaded children of the next level, scaled down.
    if (z + 1 > maxLevel)
        return false;
    bool any = false;
    for (int dy = 0; dy < 2; ++dy) {
        for (int dx = 0; dx < 2; ++dx) {
            QSGTexture *tex = texture(view, TileKey{layerId, z + 1, 2 * x + dx, 2 * y + dy});
            if (!tex)
                continue;
            const QRectF quarter(target.x() + dx * target.width() / 2, target.y() + dy * target.height() / 2,
                                 target.width() / 2, target.height() / 2);
            placeFallback(layer, used, tex, QRectF(0, 0, kTileSize, kTileSize), quarter, view->window());
            any = true;
        }
    }
    return any;
}

bool MapSceneNode::syncTiles(MapView *view, const Camera &cam) {
    std::vector<quint32> order;
    bool covered = false;
    const PixelGrid grid = pixelGrid(view);
    for (const MapView::LayerState &ls : view->tileLayers()) {
        Layer &layer = m_layers[ls.id];
        if (!layer.opacity)
            layer.opacity = new QSGOpacityNode;
        layer.frame = m_frame;
        order.push_back(ls.id);
        const double opacity = ls.layer->opacity();
        if (layer.opacity->opacity() != opacity)
            layer.opacity->setOpacity(opacity);
        std::size_t fallbacks = 0;
        if (!cam.viewport.isEmpty()) {
            const auto source = ls.layer->sharedSource();
            // Level and range must be worked out just as in requestTiles, or this would look for
            // tiles that were never asked for.
            const int level = tileLevelFor(cam.zoom, source->minZoom, source->maxZoom);
            const TileRange r = visibleTiles(cam, level);
            // Only the bottom layer, fully opaque, can hide the background; and not where the
            // view reaches past the world's top or bottom edge.
            bool coversView = order.size() == 1 && opacity >= 1.0 && r.y0 <= r.y1 && cam.screenToWorld({0, 0}).y >= 0 &&
                              cam.screenToWorld({cam.viewport.width(), cam.viewport.height()}).y <= 1;
            for (int y = r.y0; y <= r.y1; ++y) {
                for (int x = r.x0; x <= r.x1; ++x) {
                    const QRectF target = tileRect(cam, level, x, y);
                    const int wx = wrapTileX(x, level);
                    if (QSGTexture *tex = texture(view, TileKey{ls.id, level, wx, y})) {
                        placeTile(view, layer, TileKey{ls.id, level, x, y}, tex, target, grid);
                        // A single tile that is missing or has an alpha channel is enough to need
                        // the background.
                        coversView = coversView && !tex->hasAlphaChannel();
                    } else {
                        fallback(view, layer, fallbacks, ls.id, level, wx, y, target,
                                 std::min(source->maxZoom, kMaxRequestLevel));
                        coversView = false;
                    }
                }
            }
            covered = covered || coversView;
        }
        // What this frame does not show leaves the tree; its texture stays while the tile is cached.
        for (TileNode &t : layer.tiles)
            if (t.attached && t.frame != m_frame) {
                layer.opacity->removeChildNode(t.transform);
                t.attached = false;
            }
        for (std::size_t i = fallbacks; i < layer.fallbacks.size(); ++i)
            if (layer.fallbacks[i].attached) {
                layer.opacity->removeChildNode(layer.fallbacks[i].transform);
                layer.fallbacks[i].attached = false;
            }
    }
    // This also clears up after a layer whose description changed, since it now appears under a
    // new id.
    dropUnseen(m_layers, m_frame, [this](quint32, Layer &layer) { deleteLayer(layer); });
    // The opacity nodes are attached again only when the set or order of layers changed. Detaching
    // does not delete them; m_layers still holds them.
    if (order != m_layerOrder) {
        while (QSGNode *n = m_tiles.firstChild())
            m_tiles.removeChildNode(n);
        for (quint32 id : order)
            m_tiles.appendChildNode(m_layers[id].opacity);
        m_layerOrder = std::move(order);
    }
    return covered;
}

// Builds the line's drawn points and, on the hardware path, its meshes for the current zoom. With
// `appendOnly` and an unchanged path generation, it keeps the anchor and all points before the
// first difference, so a growing solid track costs little more than its last piece. Otherwise it
// starts from the first point.
void MapSceneNode::buildLine(MapView *view, Line &line, const MapPolyline *item, const Camera &cam, bool appendOnly) {
    const MapPath &path = item->mapPath();
    const auto &world = path.worldPoints();
    const double ws = worldSize(cam.zoom);
    const bool dashed = !item->dashPattern().isEmpty();
    // The points that change what the eye sees at this zoom (the path keeps them per level).
    std::vector<std::uint32_t> kept = path.levelIndices(MapPath::levelFor(cam.zoom));
    // The first kept position that differs from the mesh: only the pieces from there are built.
    std::size_t from = 0;
    if (appendOnly && !dashed && !line.kept.empty() && line.generation == path.generation()) {
        // If the mesh has points 0, 4, 9 and the path now keeps 0, 4, 11, 12, the count stops at 2
        // and only the positions from 2 on are made again.
        const std::size_t common = std::min(kept.size(), line.kept.size());
        while (from < common && kept[from] == line.kept[from])
            ++from;
    } else {
        // The anchor may change only together with a full build, because points that are kept were
        // computed relative to the old one.
        line.anchor = world.empty() ? WorldPoint{} : world.front();
    }
    line.dashed = dashed;
    line.zoom = cam.zoom;
    line.revision = path.revision();
    line.generation = path.generation();
    line.color = item->color();
    line.width = item->lineWidth();
    const QRgb color = item->color().rgba();
    auto px = [&](std::uint32_t i) {
        // The subtraction is done in double before scaling, so nearby points stay distinct even
        // where the world is many millions of pixels wide.
        return QPointF((world[i].x - line.anchor.x) * ws, (world[i].y - line.anchor.y) * ws);
    };
    // The dash layout is made from the line's total length, so one added point can shift every
    // dash. A dashed line is therefore built whole, into a single piece.
    if (dashed) {
        std::vector<QPointF> pts;
        pts.reserve(kept.size());
        double length = 0;
        for (std::uint32_t i : kept) {
            const QPointF s = px(i);
            if (!pts.empty())
                length += QLineF(pts.back(), s).length();
            pts.push_back(s);
        }
        line.runs = dashRuns(pts, dashLayout(length, item->dashPattern()));
        Mesh mesh;
        for (const auto &run : line.runs)
            appendStroke(mesh, run.data(), run.size(), line.width, color, nullptr, nullptr, true);
        if (line.pieces.empty())
            line.pieces.push_back(newMeshGeometry());
        while (line.pieces.size() > 1) {
            delete line.pieces.back();
            line.pieces.pop_back();
        }
        if (!m_software)
            fillGeometry(line.pieces.front(), mesh);
        line.kept = std::move(kept);
        return;
    }
    // On a first build, or after dashes, there is no single run of points to continue, so all
    // points are made again.
    if (line.runs.size() != 1) {
        line.runs.assign(1, {});
        from = 0;
    }
    std::vector<QPointF> &pts = line.runs.front();
    pts.resize(from);
    for (std::size_t k = from; k < kept.size(); ++k)
        pts.push_back(px(kept[k]));
    line.kept = std::move(kept);
    // Piece p covers points [p * kPiecePoints, (p + 1) * kPiecePoints], sharing its ends.
    const std::size_t pieces = pts.size() < 2 ? 0 : (pts.size() - 2) / kPiecePoints + 1;
    // The segment leading to the first new point starts at the point before it, so the piece with
    // that segment changes. For from = 2048 this is 2047 / 2048 = 0, as piece 0 ends at point
    // 2048; for 2049 it is piece 1.
    std::size_t firstChanged = from == 0 ? 0 : (from - 1) / kPiecePoints;
    // Nodes in the line's copies still point at a piece deleted here. syncLines therefore has to
    // throw the copies away whenever the number of pieces has changed.
    while (line.pieces.size() > pieces) {
        delete line.pieces.back();
        line.pieces.pop_back();
    }
    while (line.pieces.size() < pieces)
        line.pieces.push_back(newMeshGeometry());
    // The software painter strokes the points in `runs` itself and needs no mesh.
    if (m_software)
        return;
    const bool soft = pts.size() <= kSoftEdgePoints;
    // Crossing the limit changes the look of the whole line, so every piece is built again and not
    // just the end.
    if (soft != line.softEdges) {
        line.softEdges = soft;
        firstChanged = 0;
    }
    Mesh mesh;
    for (std::size_t p = std::min(firstChanged, pieces); p < pieces; ++p) {
        const std::size_t a = p * kPiecePoints, b = std::min(a + kPiecePoints, pts.size() - 1);
        mesh.clear();
        // The points just outside the piece are passed along so that its ends join its neighbours;
        // at the line's real ends they are null.
        appendStroke(mesh, pts.data() + a, b - a + 1, line.width, color, a > 0 ? &pts[a - 1] : nullptr,
                     b + 1 < pts.size() ? &pts[b + 1] : nullptr, false, soft);
        fillGeometry(line.pieces[p], mesh);
    }
    // Joins at the end of the piece before the changed one follow the new next point.
    if (firstChanged > 0 && firstChanged <= pieces) {
        const std::size_t p = firstChanged - 1;
        const std::size_t a = p * kPiecePoints, b = std::min(a + kPiecePoints, pts.size() - 1);
        mesh.clear();
        appendStroke(mesh, pts.data() + a, b - a + 1, line.width, color, a > 0 ? &pts[a - 1] : nullptr,
                     b + 1 < pts.size() ? &pts[b + 1] : nullptr, false, soft);
        fillGeometry(line.pieces[p], mesh);
    }
    Q_UNUSED(view);
}

void MapSceneNode::syncLines(MapView *view, const Camera &cam) {
    const std::vector<int> copies = cam.viewport.isEmpty() ? std::vector<int>{} : cam.worldCopies();
    for (QQuickItem *child : view->childItems()) {
        auto *item = qobject_cast<MapPolyline *>(child);
        if (!item || !item->isVisible() || item->pointCount() < 2 || item->lineWidth() <= 0)
            continue;
        Line &line = m_lines[item];
        line.frame = m_frame;
        const quint64 version = view->m_shapeVersions.value(item);
        // `sameShape` means that neither the description nor the zoom changed.
        const bool sameShape = line.version == version && line.zoom == cam.zoom;
        // lineAppended raises no version, so a line that has only grown is recognised by its
        // path's revision.
        const bool grown = sameShape && line.revision != item->mapPath().revision();
        if (!sameShape || grown) {
            const std::size_t before = line.pieces.size();
            buildLine(view, line, item, cam, sameShape);
            line.version = version;
            view->m_meshBuilds.fetch_add(1, std::memory_order_relaxed);
            if (line.pieces.size() != before) {
                // The copies hold a node per piece: rebuild them.
                for (QSGTransformNode *copy : line.copies) {
                    if (copy->parent())
                        copy->parent()->removeChildNode(copy);
                    delete copy;
                }
                line.copies.clear();
                m_shapeOrder.clear(); // re-added in order below
            } else if (!m_software) {
                // The geometry objects are the same but hold new vertices, and the renderer learns
                // of that only through the nodes that use them.
                for (QSGTransformNode *copy : line.copies)
                    for (QSGNode *n = copy->firstChild(); n; n = n->nextSibling())
                        n->markDirty(QSGNode::DirtyGeometry);
            }
        }
        // Records the last point the mesh really shows. lineAppended measures new points against
        // it, not against the last point it was told of, so many tiny steps add up and do get
        // drawn.
        view->m_drawnEnds.insert(item, item->mapPath().worldPoints()[line.kept.back()]);
        if (m_software)
            continue;
        // One transform per world copy the view shows: a pan moves these and nothing else.
        if (line.copies.size() != copies.size()) {
            while (line.copies.size() > copies.size()) {
                QSGTransformNode *copy = line.copies.back();
                if (copy->parent())
                    copy->parent()->removeChildNode(copy);
                delete copy;
                line.copies.pop_back();
            }
            while (line.copies.size() < copies.size()) {
                auto *copy = new QSGTransformNode;
                for (QSGGeometry *g : line.pieces)
                    copy->appendChildNode(newMeshNode(g));
                line.copies.push_back(copy);
            }
            m_shapeOrder.clear();
        }
        for (std::size_t k = 0; k < copies.size(); ++k) {
            QSGTransformNode *copy = line.copies[k];
            // The mesh is in pixels from the anchor, so the anchor's place on the screen in this
            // world copy is the whole transform.
            const QMatrix4x4 m = translation(cam.shiftedByWorlds(copies[k]).worldToScreen(line.anchor));
            if (copy->matrix() != m)
                copy->setMatrix(m);
        }
    }
    // The recorded end goes too. If the line comes back, its first append then finds no end and
    // asks for a frame.
    dropUnseen(m_lines, m_frame, [this, view](const QQuickItem *item, Line &line) {
        view->m_drawnEnds.remove(item);
        deleteLine(line);
        m_shapeOrder.clear();
    });
}

void MapSceneNode::syncCircles(MapView *view, const Camera &cam) {
    for (QQuickItem *child : view->childItems()) {
        auto *item = qobject_cast<MapCircle *>(child);
        if (!item || !item->isVisible() || item->radius() <= 0)
            continue;
        Circle &c = m_circles[item];
        c.frame = m_frame;
        const quint64 version = view->m_shapeVersions.value(item);
        // The radius in pixels depends on the zoom as well as on the description, so either one
        // calls for a new mesh. A pan changes neither and only moves the transform below.
        if (c.version != version || c.zoom != cam.zoom) {
            c.version = version;
            c.zoom = cam.zoom;
            c.radiusPx = metresToPixels(item->radius(), item->centerPoint().lat, cam.zoom);
            c.fill = item->color();
            c.border = item->borderColor();
            c.borderWidth = item->borderWidth();
            view->m_meshBuilds.fetch_add(1, std::memory_order_relaxed);
            if (!m_software) {
                Mesh mesh;
                appendCircle(mesh, c.radiusPx, c.fill.rgba(), c.borderWidth, c.border.rgba());
                if (!c.geometry)
                    c.geometry = newMeshGeometry();
                fillGeometry(c.geometry, mesh);
                if (!c.transform) {
                    c.transform = new QSGTransformNode;
                    c.transform->appendChildNode(newMeshNode(c.geometry));
                    m_shapeOrder.clear();
                } else {
                    c.transform->firstChild()->markDirty(QSGNode::DirtyGeometry);
                }
            }
        }
        // Taken anew in every frame, since both the transform and the software painter place the
        // circle by it. A circle is drawn at this one place, not once per world copy as lines are.
        c.at = cam.toScreen(item->centerPoint());
        if (c.transform) {
            const QMatrix4x4 m = translation(c.at);
            if (c.transform->matrix() != m)
                c.transform->setMatrix(m);
        }
    }
    dropUnseen(m_circles, m_frame, [this](const QQuickItem *, Circle &circle) {
        deleteCircle(circle);
        m_shapeOrder.clear();
    });
}

void MapSceneNode::Painter::render(const RenderState *state) {
    QSGRendererInterface *rif = m_window->rendererInterface();
    // The renderer lends its own painter for the duration of this call, which is why its state is
    // saved and restored around the drawing.
    auto *p = static_cast<QPainter *>(rif->getResource(m_window, QSGRendererInterface::PainterResource));
    if (!p)
        return;
    p->save();
    p->setTransform(matrix()->toTransform());
    p->setOpacity(inheritedOpacity());
    if (const QRegion *clip = state->clipRegion(); clip && !clip->isEmpty())
        p->setClipRegion(*clip, Qt::ReplaceClip);
    p->setRenderHint(QPainter::Antialiasing, true);
    const Camera &cam = m_scene->m_camera;
    for (const QQuickItem *item : m_scene->m_shapeOrder) {
        if (auto l = m_scene->m_lines.find(item); l != m_scene->m_lines.end()) {
            const Line &line = l->second;
            // Round caps would lengthen each dash by the line's width and eat into the gaps, so
            // dashes get flat ends.
            QPen pen(line.color, line.width, Qt::SolidLine, line.dashed ? Qt::FlatCap : Qt::RoundCap, Qt::RoundJoin);
            p->setPen(pen);
            p->setBrush(Qt::NoBrush);
            for (const int k : cam.worldCopies()) {
                const QPointF t = cam.shiftedByWorlds(k).worldToScreen(line.anchor);
                for (const auto &run : line.runs) {
                    // Stroked in short pieces: one long self-crossing stroke costs the rasteriser
                    // far more than its pieces.
                    constexpr std::size_t kStroke = 48;
                    QPolygonF poly;
                    // Consecutive pieces share a point, so no gap opens between them: 100 points
                    // are drawn as 0 to 48, 48 to 96 and 96 to 99.
                    for (std::size_t i = 0; i + 1 < run.size(); i += kStroke) {
                        poly.clear();
                        for (std::size_t j = i; j < std::min(i + kStroke + 1, run.size()); ++j)
                            poly.append(run[j] + t);
                        p->drawPolyline(poly);
                    }
                }
            }
        } else if (auto c = m_scene->m_circles.find(item); c != m_scene->m_circles.end()) {
            const Circle &circle = c->second;
            p->setBrush(circle.fill);
            if (circle.borderWidth > 0 && circle.border.alpha() > 0)
                p->setPen(QPen(circle.border, circle.borderWidth));
            else
                p->setPen(Qt::NoPen);
            p->drawEllipse(circle.at, circle.radiusPx, circle.radiusPx);
        }
    }
    p->restore();
}

// The three values are read one after another, so a sync that ends in between can leave them one
// frame apart.
MapView::SyncTotals MapView::syncTotals() {
    return {g_syncs.load(std::memory_order_relaxed), g_syncNanos.load(std::memory_order_relaxed),
            g_lastSyncNanos.load(std::memory_order_relaxed)};
}

QSGNode *MapView::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) {
    QElapsedTimer clock;
    clock.start();
    // The scene graph hands back the node returned last time. It is null for the first paint and
    // after the scene graph was released; the new node then rebuilds its textures and meshes from
    // the view's cache and children.
    auto *scene = static_cast<MapSceneNode *>(oldNode);
    if (!scene)
        scene = new MapSceneNode(window());
    scene->sync(this);
    const qint64 ns = clock.nsecsElapsed();
    m_lastSyncNanos.store(ns, std::memory_order_relaxed);
    g_lastSyncNanos.store(ns, std::memory_order_relaxed);
    g_syncNanos.fetch_add(ns, std::memory_order_relaxed);
    g_syncs.fetch_add(1, std::memory_order_relaxed);
    return scene;
}

// ---- camera moves from input ----

void MapView::moveCamera(const Camera &cam, MapCameraEventKind::Kind kind) {
    // The view does not store the camera. It asks the controller for the move and reacts to the
    // controller's cameraChanged signal.
    if (m_controller)
        m_controller->move(cam.center, cam.zoom, kind);
}

void MapView::zoomAbout(QPointF pos, double zoom, MapCameraEventKind::Kind kind) {
    if (!m_controller)
        return;
    // Clamped before the new centre is computed. Otherwise, at the zoom limit, the centre would
    // shift for a zoom that is not reached and the map would slide.
    const double z = m_controller->clampZoom(zoom);
    moveCamera(camera().zoomedAbout(pos, z), kind);
}

int MapView::doubleTapIntervalMs() { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }

// Starts a gesture. A running tap timer means that an earlier click has not been reported yet: a
// press close to it makes the two a double tap, and one further away lets the first click count as
// a tap at once.
void MapView::pressAt(QPointF pos) {
    stopFling();
    if (m_tapTimer.isActive()) {
        m_tapTimer.cancel();
        // With a drag distance of 10, the second press may be up to 20 pixels away, adding the
        // horizontal and vertical parts.
        const int near = std::max(QGuiApplication::styleHints()->startDragDistance(), 1) * 2;
        if ((pos - m_tapPos).manhattanLength() <= near) {
            // The second press of a double tap: no tap; a zoom on release or while it drags.
            m_secondPress = true;
            m_zoomDragging = false;
            // Every step of a zoom drag is computed from this camera, so moving back to the start
            // also restores the starting zoom.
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
        // Keeps the release that follows from also counting as a tap.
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
        // Only vertical movement counts, because it alone sets the zoom. Once past the threshold
        // the drag goes on, even if the pointer comes back to where it began.
        if (!m_zoomDragging && std::abs(pos.y() - m_pressPos.y()) < threshold)
            return;
        m_zoomDragging = true;
        if (!m_controller)
            return;
        // Zooms about the double tap's point, which stays under it.
        const double z =
            m_controller->clampZoom(m_zoomDragStart.zoom + (pos.y() - m_pressPos.y()) / kDragZoomPxPerLevel);
        // Moving down by kDragZoomPxPerLevel pixels zooms in by one level, and moving up zooms
        // out.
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
    // m_lastPos is still the press position when the threshold is passed, so the first step makes
    // up the whole distance and the grabbed place stays under the pointer.
    const QPointF delta = pos - m_lastPos;
    m_lastPos = pos;
    const qint64 t = m_gestureClock.elapsed();
    m_samples.push_back({pos, t});
    // Keeps roughly the last 100 ms and at least two samples, so a fling takes its speed from the
    // end of the drag and not from all of it.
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
        // A plain double tap goes to the next whole level after rounding: from zoom 4.3 to 5, and
        // from 4.6 to 6.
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
            // A pointer that rested for 50 ms or more before the release leaves the map where it
            // is. Otherwise 60 pixels in 100 ms make 0.6 px per ms, above the 0.3 needed, and the
            // map glides on.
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
    // pressAt can call this before the timer runs out; without the cancel the same tap would be
    // reported twice.
    m_tapTimer.cancel();
    emit tapped(m_tapPos, QGeoCoordinate(m_tapGeo.lat, m_tapGeo.lon));
}

void MapView::cancelGesture() {
    m_pressed = false;
    m_dragging = false;
    m_secondPress = false;
    m_zoomDragging = false;
    // A click still waiting to become a tap is dropped, not reported.
    m_tapTimer.cancel();
    m_pinching = false;
    m_longPressTimer.cancel();
    stopFling();
}

void MapView::startFling(QPointF velocity) {
    m_flingVelocity = velocity;
    m_flingTimer.cancel();
    m_flingTimer = Scheduler::current().periodic(kFlingStepMs, this, [this] {
        // Each step counts as 16 ms, whatever time has really passed: 0.6 px per ms moves the map
        // by 9.6 pixels.
        const QPointF step = m_flingVelocity * kFlingStepMs;
        moveCamera(camera().pannedBy(step), MapCameraEventKind::Fling);
        // Each step keeps 1 - 0.0035 * 16 = 0.944 of the speed. From 0.6 px per ms it falls below
        // 0.02 after about 60 steps, or roughly one second.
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
    // Key presses reach the view only while it has the focus.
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

// Another item took the pointer, so no release may follow and the gesture ends without a tap or a
// fling. A running tap timer is left alone, as it belongs to a click that was already complete.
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
    // A usual wheel notch reports 120 units. Finer devices send less: 60 units are half a notch
    // and zoom by 0.25 of a level.
    const double notches = e->angleDelta().y() / 120.0;
    // Purely horizontal scrolling is passed on for another item to use.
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
        // At least one pixel, so that fingers at the same spot cause neither a division by zero
        // nor the logarithm of zero.
        const double dist = std::max(1.0, QLineF(a, b).length());
        // The first event with two fingers only ends any one-finger gesture and records the
        // starting distance, zoom and centre. The map moves from the next event on.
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
            // The map first follows the midpoint between the fingers and then zooms about the new
            // midpoint, so the place between them stays there.
            Camera cam = camera().pannedBy(centroid - m_pinchLastCentroid);
            // Fingers twice as far apart as at the start add log2(2) = 1 level, and half as far
            // take one away. Measuring from the start keeps small errors from adding up.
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
    // A touch has to be accepted when it begins, or its later updates would not be delivered here.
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
        // The left arrow pushes the map to the right, so that what lies to the left comes into
        // view; the other arrows work the same way.
        case Qt::Key_Left: moveCamera(cam.pannedBy({kKeyPanPx, 0}), MapCameraEventKind::Keyboard); break;
        case Qt::Key_Right: moveCamera(cam.pannedBy({-kKeyPanPx, 0}), MapCameraEventKind::Keyboard); break;
        case Qt::Key_Up: moveCamera(cam.pannedBy({0, kKeyPanPx}), MapCameraEventKind::Keyboard); break;
        case Qt::Key_Down: moveCamera(cam.pannedBy({0, -kKeyPanPx}), MapCameraEventKind::Keyboard); break;
        case Qt::Key_Plus:
        // On many keyboards plus is the shifted equals key, so this zooms in without Shift.
        case Qt::Key_Equal: zoomAbout(mid, cam.zoom + 1.0, MapCameraEventKind::Keyboard); break;
        case Qt::Key_Minus: zoomAbout(mid, cam.zoom - 1.0, MapCameraEventKind::Keyboard); break;
        // Other keys are left unaccepted, so they travel on to the parent items.
        default: e->ignore(); return;
    }
    e->accept();
}

} // namespace sv::map
