#pragma once

#include "map_controller.h"
#include "map_items.h"
#include "map_tile_loader.h"

#include "reactive/scheduler.h"

#include <QColor>
#include <QElapsedTimer>
#include <QGeoCoordinate>
#include <QHash>
#include <QPointer>
#include <QQuickItem>
#include <QSet>

#include <atomic>
#include <vector>

namespace sv::map {

// The slippy map: EPSG:3857, 256 px tiles, continuous zoom, no rotation, camera not bounded,
// background (default 0xFFE0E0E0) where no tile is drawn. Its children (MapTileLayer,
// MapPolyline, MapCircle, MapMarker) say what it shows; its `controller` is the camera.
//
// Input: drag with fling, wheel zoom about the cursor, double-click zoom, double-tap-and-drag
// zoom (the second press held and moved: down zooms in, up zooms out), pinch, arrow keys and
// +/-, tap, press-and-hold (long press). A tap is reported once no second press followed within
// the double-click interval, so the first click of a double click is never a tap. Every camera
// change goes out as the controller's cameraEvent with the input's kind. The world repeats
// east and west: the camera pans across 180° longitude and keeps its longitude in -180..180.
//
// Drawn through the scene graph: each tile is a texture made once and kept while the tile is in
// the memory cache, placed by a transform; lines and circles are triangle meshes placed by a
// transform, built again only when they change or the zoom changes (never on a pan); a long
// line is built in pieces, so a point appended to a track rebuilds only its last piece.
// QML type "MapView" in the module "Skyvane.Map" (see map_qml.h).
class MapView : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(sv::map::MapController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(QGeoCoordinate initialCenter READ initialCenter WRITE setInitialCenter NOTIFY initialCameraChanged)
    Q_PROPERTY(double initialZoom READ initialZoom WRITE setInitialZoom NOTIFY initialCameraChanged)
    Q_PROPERTY(double minZoom READ minZoom WRITE setMinZoom NOTIFY zoomLimitsChanged)
    Q_PROPERTY(double maxZoom READ maxZoom WRITE setMaxZoom NOTIFY zoomLimitsChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY backgroundColorChanged)
    Q_PROPERTY(bool interactive READ interactive WRITE setInteractive NOTIFY interactiveChanged)
    // Tiles wanted but not yet drawn at their own level (0 once everything visible is loaded).
    Q_PROPERTY(int pendingTiles READ pendingTiles NOTIFY tilesChanged)
    Q_PROPERTY(int loadedTiles READ loadedTiles NOTIFY tilesChanged)

public:
    explicit MapView(QQuickItem *parent = nullptr);
    ~MapView() override;

    MapController *controller() const { return m_controller; }
    void setController(MapController *c);
    QGeoCoordinate initialCenter() const { return m_initialCenter; }
    void setInitialCenter(const QGeoCoordinate &c);
    double initialZoom() const { return m_initialZoom; }
    void setInitialZoom(double z);
    double minZoom() const { return m_minZoom; }
    void setMinZoom(double z);
    double maxZoom() const { return m_maxZoom; }
    void setMaxZoom(double z);
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &c);
    bool interactive() const { return m_interactive; }
    void setInteractive(bool on);
    int pendingTiles() const { return m_pendingTiles; }
    int loadedTiles() const { return static_cast<int>(m_images.size()); }

    const Camera &camera() const;
    MapTileLoader &loader() { return *m_loader; }
    // Retry delay of a tile whose fetch failed (it is asked again when next needed after this).
    static constexpr int64_t kRetryAfterMs = 3000;
    static constexpr int64_t kLongPressMs = 500;
    // Vertical pointer travel of a double-tap-and-drag that changes the zoom by one level.
    static constexpr double kDragZoomPxPerLevel = 100.0;
    // How long after a click a second press makes it a double click (the platform's setting).
    static int doubleTapIntervalMs();
    // Decoded tiles kept in memory per view (256 x 256 x 4 bytes each).
    void setMemoryTileLimit(int n) { m_memoryLimit = n; }

    // Counters of the view's scene graph work since it was made: textures created from tile
    // images, and line or circle meshes built (a pan adds to neither).
    int textureUploadCount() const { return m_textureUploads.load(std::memory_order_relaxed); }
    int meshBuildCount() const { return m_meshBuilds.load(std::memory_order_relaxed); }
    // Whether the last frame drew the background colour: only where the bottom tile layer
    // leaves part of the view uncovered (a tile still loading, one with see-through pixels, the
    // world's edge in view), since each full-view layer costs a software renderer dearly.
    bool backgroundDrawn() const { return m_backgroundDrawn.load(std::memory_order_relaxed); }
    // CPU time of the view's own part of the last frame it changed (the scene graph sync of its
    // nodes), in ns; and over all views in the process, the count and total of those syncs, so
    // a benchmark reads per-frame figures without holding a view.
    qint64 lastSyncNanos() const { return m_lastSyncNanos.load(std::memory_order_relaxed); }
    struct SyncTotals {
        qint64 syncs = 0;
        qint64 nanos = 0;
        qint64 lastNanos = 0;
    };
    static SyncTotals syncTotals();

    // Asks for the visible tiles again now (also done after every camera change).
    Q_INVOKABLE void refresh();

signals:
    void controllerChanged();
    void initialCameraChanged();
    void zoomLimitsChanged();
    void backgroundColorChanged();
    void interactiveChanged();
    void tilesChanged();
    void tapped(QPointF position, QGeoCoordinate coordinate);
    void longPressed(QPointF position, QGeoCoordinate coordinate);

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void updatePolish() override;
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseUngrabEvent() override;
    void wheelEvent(QWheelEvent *e) override;
    void touchEvent(QTouchEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    friend class MapMarker;
    struct CachedTile {
        QImage image;
        quint64 lastUsed = 0;
    };
    struct LayerState {
        QPointer<MapTileLayer> layer;
        quint32 id = 0;
        quint32 generation = 0;
    };

    void attachController();
    void updateReady();
    void cameraMoved();
    void childAdded(QQuickItem *item);
    void childRemoved(QQuickItem *item);
    void layersChanged();
    void layoutMarkers();
    void requestTiles();
    void onTileReady(const TileKey &key, const QImage &image);
    void onTileFailed(const TileKey &key);
    void evictTiles();
    void dropLayerTiles(quint32 layerId);
    void lineAppended(MapPolyline *line);
    void shapeChanged(const QQuickItem *item);
    std::vector<LayerState> tileLayers() const;

    void moveCamera(const Camera &cam, MapCameraEventKind::Kind kind);
    void zoomAbout(QPointF pos, double zoom, MapCameraEventKind::Kind kind);
    void pressAt(QPointF pos);
    void moveTo(QPointF pos);
    void releaseAt(QPointF pos);
    void cancelGesture();
    void settleTap();
    void startFling(QPointF velocity);
    void stopFling();

    QPointer<MapController> m_controller;
    MapController *m_ownController = nullptr;
    QGeoCoordinate m_initialCenter;
    double m_initialZoom = -1.0;
    bool m_initialApplied = false;
    double m_minZoom = 0.0;
    double m_maxZoom = 22.0;
    QColor m_background{QColor::fromRgba(0xFFE0E0E0)};
    bool m_interactive = true;
    bool m_complete = false;

    MapTileLoader *m_loader;
    QHash<TileKey, CachedTile> m_images;
    QHash<TileKey, int64_t> m_failedAt;
    QHash<QQuickItem *, quint32> m_layerIds; // tile layers by item
    QHash<quint32, quint32> m_layerGenerations;
    quint32 m_nextLayerId = 1;
    quint64 m_useCounter = 0;
    int m_memoryLimit = 300;
    int m_pendingTiles = 0;

    // Scene graph bookkeeping read by updatePaintNode (the GUI thread is blocked then).
    bool m_tilesDropped = false;                        // tiles left the cache since the last sync
    QHash<const QQuickItem *, quint64> m_shapeVersions; // lines and circles: bumped on every change but an append
    QHash<const QQuickItem *, WorldPoint> m_drawnEnds;  // lines: the last point in the drawn mesh
    quint64 m_nextShapeVersion = 1;
    std::atomic<int> m_textureUploads{0};
    std::atomic<int> m_meshBuilds{0};
    std::atomic<bool> m_backgroundDrawn{true};
    std::atomic<qint64> m_lastSyncNanos{0};
    friend class MapSceneNode;

    // Gesture state.
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_longPressFired = false;
    QPointF m_pressPos;
    QPointF m_lastPos;
    TimerHandle m_longPressTimer;
    struct Sample {
        QPointF pos;
        qint64 t;
    };
    std::vector<Sample> m_samples;
    QElapsedTimer m_gestureClock;
    // Tap decision: a released click waits for a possible second press (m_tapTimer).
    TimerHandle m_tapTimer;
    QPointF m_tapPos;
    GeoPoint m_tapGeo;
    bool m_secondPress = false; // the press of a double tap is down
    bool m_zoomDragging = false;
    Camera m_zoomDragStart;
    TimerHandle m_flingTimer;
    QPointF m_flingVelocity; // px per ms
    // Pinch.
    bool m_pinching = false;
    double m_pinchStartDistance = 0.0;
    double m_pinchStartZoom = 0.0;
    QPointF m_pinchLastCentroid;
};

} // namespace sv::map
