#pragma once

#include <QGeoCoordinate>
#include <QObject>
#include <QSizeF>

// The camera of the flight screen's map, as the map's controller drives it. One implementation
// wraps the map component's camera controller; tests drive a fake.
class MapCamera : public QObject {
    Q_OBJECT
public:
    // What moved the camera.
    enum class Cause { scrollWheel, drag, fling, pinch, doubleTap, keyboard, program };
    Q_ENUM(Cause)

    using QObject::QObject;

    // The object the map item is given as its camera controller.
    virtual QObject *controller() = 0;
    virtual QGeoCoordinate center() const = 0;
    virtual double zoom() const = 0;
    // The size of the view showing the camera; empty until the view is laid out.
    virtual QSizeF viewport() const { return {}; }
    // Moves at once, without animation.
    virtual void jumpTo(const QGeoCoordinate &center, double zoom) = 0;
    // The flight screen's animated move (800 ms, ease-in-out), ending exactly at the target.
    virtual void flyTo(const QGeoCoordinate &center, double zoom) = 0;

signals:
    // Every camera change, with its cause and the camera after it.
    void moved(MapCamera::Cause cause, const QGeoCoordinate &center, double zoom);
    // The map showing this camera has been laid out (once).
    void ready();
};
