/*
 * Adapts the map component's controller to the MapCamera interface. Component events come back as
 * moved with a translated cause, its ready signal is passed on, and reads and moves go straight to
 * the controller, so no camera position is kept here.
 */
#include "map_component_camera.h"

#include "utils/map_util.h"

MapComponentCamera::MapComponentCamera(QObject *parent)
    : MapCamera(parent), m_controller(MapUtil::createMapController(this)) {
    connect(m_controller, &sv::map::MapController::cameraEvent, this,
            [this](const sv::map::MapCameraEvent &e) { emit moved(causeOf(e.kind), e.centerCoordinate(), e.zoom); });
    connect(m_controller, &sv::map::MapController::mapReady, this, &MapCamera::ready);
}

// The switch has no default, which lets a compiler warn about an unhandled kind. A value outside
// the list counts as program, which the map view controller does not record as the user's zoom.
MapCamera::Cause MapComponentCamera::causeOf(sv::map::MapCameraEventKind::Kind kind) {
    using K = sv::map::MapCameraEventKind;
    switch (kind) {
        case K::ScrollWheel: return Cause::scrollWheel;
        case K::Drag: return Cause::drag;
        case K::Fling: return Cause::fling;
        case K::Pinch: return Cause::pinch;
        case K::DoubleClick: return Cause::doubleTap;
        case K::Keyboard: return Cause::keyboard;
        case K::Program: break;
    }
    return Cause::program;
}

QGeoCoordinate MapComponentCamera::center() const { return m_controller->centerCoordinate(); }

double MapComponentCamera::zoom() const { return m_controller->zoom(); }

void MapComponentCamera::jumpTo(const QGeoCoordinate &center, double zoom) { m_controller->move(center, zoom); }

void MapComponentCamera::flyTo(const QGeoCoordinate &center, double zoom) {
    // The animation's clock is this camera: it stops if the flight screen goes away.
    MapUtil::moveToPosition(m_controller, LatLng{center.latitude(), center.longitude()}, this, zoom);
}
