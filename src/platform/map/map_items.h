#pragma once

// The things a MapView shows, declared as its children in QML (also through a Repeater):
//   MapView {
//       MapTileLayer { source: modelData }             // tiles, bottom first
//       MapPolyline { path: [...]; color: "#cc2196f3"; lineWidth: 3 }
//       MapCircle { center: c; radius: 80; color: ...; borderColor: ...; borderWidth: 2 }
//       MapMarker { coordinate: c; width: 40; height: 40; Image { ... } }
//   }
// Drawing order: all tile layers, then all lines, then all circles, then all markers; within a
// kind in the order the children were added.

#include "map_geometry.h"
#include "map_path.h"
#include "map_polyline_spec.h"
#include "map_tile_source.h"

#include <QColor>
#include <QGeoCoordinate>
#include <QQuickItem>
#include <QVariantList>

#include <memory>

namespace sv::map {

class MapView;

// Base of the non-visual children: tells the view when it must redraw.
class MapLayerItem : public QQuickItem {
    Q_OBJECT
public:
    explicit MapLayerItem(QQuickItem *parent = nullptr);
signals:
    void layerChanged();
};

// One raster tile layer.
class MapTileLayer : public MapLayerItem {
    Q_OBJECT
    // The whole description at once (from MapUtil's layer builders); also carries the disk store.
    Q_PROPERTY(sv::map::MapTileSource source READ source WRITE setSource NOTIFY layerChanged)
    Q_PROPERTY(QString urlTemplate READ urlTemplate WRITE setUrlTemplate NOTIFY layerChanged)
    Q_PROPERTY(QStringList subdomains READ subdomains WRITE setSubdomains NOTIFY layerChanged)
    Q_PROPERTY(int minZoom READ minZoom WRITE setMinZoom NOTIFY layerChanged)
    Q_PROPERTY(int maxZoom READ maxZoom WRITE setMaxZoom NOTIFY layerChanged)
    Q_PROPERTY(QVariantMap headers READ headers WRITE setHeaders NOTIFY layerChanged)
    Q_PROPERTY(QString userAgentPackage READ userAgentPackage WRITE setUserAgentPackage NOTIFY layerChanged)
public:
    explicit MapTileLayer(QQuickItem *parent = nullptr);

    MapTileSource source() const { return *m_source; }
    void setSource(const MapTileSource &source);
    // Shared with requests in flight, so a change never races a reply.
    std::shared_ptr<const MapTileSource> sharedSource() const { return m_source; }

    QString urlTemplate() const { return m_source->urlTemplate; }
    void setUrlTemplate(const QString &v);
    QStringList subdomains() const { return m_source->subdomains; }
    void setSubdomains(const QStringList &v);
    int minZoom() const { return m_source->minZoom; }
    void setMinZoom(int v);
    int maxZoom() const { return m_source->maxZoom; }
    void setMaxZoom(int v);
    QVariantMap headers() const { return m_source->headers; }
    void setHeaders(const QVariantMap &v);
    QString userAgentPackage() const { return m_source->userAgentPackage; }
    void setUserAgentPackage(const QString &v);

    // Changes with every change of the description; the view drops this layer's tiles then.
    quint32 generation() const { return m_generation; }

private:
    template <typename F>
    void edit(F &&f);
    std::shared_ptr<const MapTileSource> m_source;
    quint32 m_generation = 0;
};

// A line through geographic points: colour (ARGB), width in px, round joins and caps, optional
// dash pattern (on, off... in px) stretched so that it repeats a whole number of times.
class MapPolyline : public MapLayerItem {
    Q_OBJECT
    Q_PROPERTY(QVariantList path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(int pointCount READ pointCount NOTIFY pathChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY layerChanged)
    Q_PROPERTY(double lineWidth READ lineWidth WRITE setLineWidth NOTIFY layerChanged)
    Q_PROPERTY(QList<double> dashPattern READ dashPattern WRITE setDashPattern NOTIFY layerChanged)
    Q_PROPERTY(sv::map::MapPolylineSpec spec READ spec WRITE setSpec NOTIFY layerChanged)
public:
    explicit MapPolyline(QQuickItem *parent = nullptr);

    QVariantList path() const;
    void setPath(const QVariantList &coordinates);
    void setPoints(const std::vector<GeoPoint> &points);
    // O(1): long tracks grow point by point.
    void appendPoint(GeoPoint p);
    Q_INVOKABLE void appendCoordinate(const QGeoCoordinate &c);
    Q_INVOKABLE void clear();
    int pointCount() const { return static_cast<int>(m_path.size()); }
    const MapPath &mapPath() const { return m_path; }

    QColor color() const { return m_color; }
    void setColor(const QColor &c);
    double lineWidth() const { return m_width; }
    void setLineWidth(double w);
    QList<double> dashPattern() const { return m_dash; }
    void setDashPattern(const QList<double> &d);
    MapPolylineSpec spec() const;
    void setSpec(const MapPolylineSpec &spec);

signals:
    void pathChanged();
    // Points were only added at the end (the rest of the line is as it was): a view may stroke
    // just the new part. Every other change of the path comes as layerChanged.
    void pointsAppended();

private:
    MapPath m_path;
    QColor m_color{Qt::black};
    double m_width = 1.0;
    QList<double> m_dash;
};

// A circle with a radius in metres on the ground.
class MapCircle : public MapLayerItem {
    Q_OBJECT
    Q_PROPERTY(QGeoCoordinate center READ center WRITE setCenter NOTIFY layerChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY layerChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY layerChanged)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY layerChanged)
    Q_PROPERTY(double borderWidth READ borderWidth WRITE setBorderWidth NOTIFY layerChanged)
public:
    explicit MapCircle(QQuickItem *parent = nullptr);
    QGeoCoordinate center() const { return QGeoCoordinate(m_center.lat, m_center.lon); }
    GeoPoint centerPoint() const { return m_center; }
    void setCenter(const QGeoCoordinate &c);
    double radius() const { return m_radius; }
    void setRadius(double metres);
    QColor color() const { return m_color; }
    void setColor(const QColor &c);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &c);
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double w);

private:
    GeoPoint m_center{};
    double m_radius = 0.0;
    QColor m_color{Qt::transparent};
    QColor m_borderColor{Qt::transparent};
    double m_borderWidth = 0.0;
};

// A marker: any QML content of the marker's own size (width, height), placed at a point and
// turned clockwise by `heading` degrees about its centre. A 0 x 0 marker takes no input.
// With gesturesEnabled the marker takes taps and pans itself, before the map's own drag.
class MapMarker : public QQuickItem {
    Q_OBJECT
    Q_PROPERTY(QGeoCoordinate coordinate READ coordinate WRITE setCoordinate NOTIFY coordinateChanged)
    Q_PROPERTY(Alignment alignment READ alignment WRITE setAlignment NOTIFY alignmentChanged)
    Q_PROPERTY(double heading READ heading WRITE setHeading NOTIFY headingChanged)
    Q_PROPERTY(bool gesturesEnabled READ gesturesEnabled WRITE setGesturesEnabled NOTIFY gesturesEnabledChanged)
public:
    enum Alignment {
        Center,       // the marker's centre on the point
        BottomCenter, // horizontally centred, top edge on the point: the marker hangs below it
    };
    Q_ENUM(Alignment)

    explicit MapMarker(QQuickItem *parent = nullptr);

    QGeoCoordinate coordinate() const { return QGeoCoordinate(m_point.lat, m_point.lon); }
    GeoPoint point() const { return m_point; }
    void setCoordinate(const QGeoCoordinate &c);
    Alignment alignment() const { return m_alignment; }
    void setAlignment(Alignment a);
    double heading() const { return m_heading; }
    void setHeading(double degrees);
    bool gesturesEnabled() const { return m_gestures; }
    void setGesturesEnabled(bool on);

    // Top-left of the marker in view coordinates for a point's screen position.
    QPointF placement(QPointF screen) const;
    bool contains(const QPointF &point) const override;

signals:
    void coordinateChanged();
    void alignmentChanged();
    void headingChanged();
    void gesturesEnabledChanged();
    void tapped();
    // Positions are in the map view's coordinates, with the map point under them.
    void panStarted(QPointF position, QGeoCoordinate coordinate);
    void panUpdated(QPointF position, QGeoCoordinate coordinate, QPointF delta);
    void panEnded();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseUngrabEvent() override;
    void touchEvent(QTouchEvent *e) override;

private:
    MapView *view() const;
    void pointerPress(QPointF scenePos);
    void pointerMove(QPointF scenePos);
    void pointerRelease();
    GeoPoint m_point{};
    Alignment m_alignment = Center;
    double m_heading = 0.0;
    bool m_gestures = false;
    bool m_pressed = false;
    bool m_panning = false;
    QPointF m_pressScene;
    QPointF m_lastView;
};

} // namespace sv::map
