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
#include <QQuickPaintedItem>
#include <QSet>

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
// QML type "MapView" in the module "Skyvane.Map" (see map_qml.h).
class MapView : public QQuickPaintedItem {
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

    void paint(QPainter *painter) override;
    // Draws the whole map (tiles, lines, circles; markers are child items) into a painter:
    // the body of paint(), also used by benchmarks.
    void render(QPainter *painter);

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
    void drawTileLayer(QPainter *p, const LayerState &ls, const Camera &cam);
    bool drawFallback(QPainter *p, quint32 layerId, int z, int x, int y, const QRectF &target, int maxLevel);
    void drawLines(QPainter *p, const Camera &cam);
    void paintLines(QPainter *p, const Camera &cam, const QRectF &view);
    void paintLinesOnce(QPainter *p, const Camera &cam, const QRectF &view);
    void drawCircles(QPainter *p, const Camera &cam);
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

    std::vector<QPolygonF> m_runs; // reused frame geometry
    // The lines drawn once into an image larger than the view; a pan only moves the image, a new
    // zoom, a changed line or a pan beyond the margin draws it again.
    struct LineCache {
        QImage image;
        double zoom = -1;
        QSizeF viewport;
        quint64 version = 0;
        WorldPoint origin;                                // world position of the image's top-left
        Camera camera;                                    // the camera the image was drawn with
        QHash<const QQuickItem *, qsizetype> drawnPoints; // per line, the points the image holds
    } m_lineCache;
    void strokeAppended(LineCache &c);
    quint64 m_linesVersion = 1;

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
