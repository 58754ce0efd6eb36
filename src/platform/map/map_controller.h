#pragma once

#include "map_geometry.h"

#include <QGeoCoordinate>
#include <QObject>
#include <QPointF>

namespace sv::map {

// What moved the camera.
class MapCameraEventKind {
    Q_GADGET
public:
    enum Kind {
        Program,     // a call of MapController.move (also animations made of such calls)
        ScrollWheel, // wheel zoom about the cursor
        Drag,        // mouse or one-finger drag
        Fling,       // the glide after a drag was let go with speed
        Pinch,       // two-finger move and zoom
        DoubleClick, // double-click / double-tap zoom
        Keyboard,    // arrow keys, + and -
    };
    Q_ENUM(Kind)
};

// One camera change: the kind of input that made it and the camera after it.
class MapCameraEvent {
    Q_GADGET
    Q_PROPERTY(sv::map::MapCameraEventKind::Kind kind MEMBER kind)
    Q_PROPERTY(QGeoCoordinate center READ centerCoordinate)
    Q_PROPERTY(double zoom MEMBER zoom)
public:
    MapCameraEventKind::Kind kind = MapCameraEventKind::Program;
    GeoPoint center{};
    double zoom = 0.0;
    QGeoCoordinate centerCoordinate() const { return QGeoCoordinate(center.lat, center.lon); }
};

// The camera of one map view. It exists before the view (a screen's controller creates it and
// hands it to the view); moves made before the view is laid out are kept and shown once it is.
// QML type "MapController" in the module "Skyvane.Map" (see map_qml.h).
class MapController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QGeoCoordinate center READ centerCoordinate NOTIFY cameraChanged)
    Q_PROPERTY(double zoom READ zoom NOTIFY cameraChanged)
    Q_PROPERTY(bool ready READ isReady NOTIFY readyChanged)
    Q_PROPERTY(double minZoom READ minZoom NOTIFY zoomLimitsChanged)
    Q_PROPERTY(double maxZoom READ maxZoom NOTIFY zoomLimitsChanged)
    Q_PROPERTY(QSizeF viewportSize READ viewportSize NOTIFY viewportChanged)

public:
    using Kind = MapCameraEventKind::Kind;

    explicit MapController(QObject *parent = nullptr);

    const Camera &camera() const { return m_camera; }
    GeoPoint center() const { return m_camera.center; }
    QGeoCoordinate centerCoordinate() const { return QGeoCoordinate(m_camera.center.lat, m_camera.center.lon); }
    double zoom() const { return m_camera.zoom; }
    bool isReady() const { return m_ready; }
    double minZoom() const { return m_minZoom; }
    double maxZoom() const { return m_maxZoom; }
    QSizeF viewportSize() const { return m_camera.viewport; }

    // Moves the camera at once (no animation); the zoom is clamped to the view's limits.
    // Emits cameraEvent with the given kind (Program for every caller but the view's gestures).
    void move(GeoPoint center, double zoom, Kind kind = MapCameraEventKind::Program);
    Q_INVOKABLE void move(const QGeoCoordinate &center, double zoom);
    // Screen (view item coordinates) <-> map. Before the view is laid out the viewport is empty
    // and the results are relative to a zero-size view.
    Q_INVOKABLE QPointF toScreen(const QGeoCoordinate &coordinate) const;
    Q_INVOKABLE QGeoCoordinate toCoordinate(const QPointF &screen) const;
    QPointF toScreen(GeoPoint p) const { return m_camera.toScreen(p); }
    GeoPoint toGeo(QPointF screen) const { return m_camera.toGeo(screen); }

    // --- called by the view (MapView) ---
    void setViewport(QSizeF size);
    void setZoomLimits(double minZoom, double maxZoom);
    void setReady(bool ready);
    double clampZoom(double zoom) const;

signals:
    void cameraChanged();
    // Every camera change with what caused it.
    void cameraEvent(const sv::map::MapCameraEvent &event);
    void readyChanged();
    // Once, when the first view showing this camera has been laid out (ready becomes true).
    void mapReady();
    void zoomLimitsChanged();
    void viewportChanged();

private:
    Camera m_camera{{0, 0}, 2.0, {}};
    bool m_ready = false;
    bool m_readyAnnounced = false;
    double m_minZoom = 0.0;
    double m_maxZoom = 22.0;
};

} // namespace sv::map

Q_DECLARE_METATYPE(sv::map::MapCameraEvent)
