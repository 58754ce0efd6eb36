/*
 * Holds the camera of one map view and turns requests to change it into checked, signalled
 * updates. Moves end in the GeoPoint overload, which stores the new position first, then emits
 * cameraChanged if something differs and cameraEvent in either case. The view pushes in viewport,
 * limits and readiness through setters that return early when the value is the same.
 */
#include "map_controller.h"

#include <algorithm>
#include <cmath>

namespace sv::map {

MapController::MapController(QObject *parent) : QObject(parent) {}

// A zoom that isn't finite keeps the current one. The upper bound is raised to the lower when
// needed because std::clamp requires ordered bounds: limits of 5 and 3 give 5.
double MapController::clampZoom(double zoom) const {
    if (!std::isfinite(zoom))
        return m_camera.zoom;
    return std::clamp(zoom, m_minZoom, std::max(m_minZoom, m_maxZoom));
}

void MapController::move(GeoPoint center, double zoom, Kind kind) {
    // Checked before anything is stored, as std::clamp would let NaN through into the camera.
    if (!std::isfinite(center.lat) || !std::isfinite(center.lon))
        return;
    center.lat = std::clamp(center.lat, -kMaxLatitude, kMaxLatitude);
    // Panning on across 180° comes back in from the other side.
    center.lon = wrapLongitude(center.lon);
    const double z = clampZoom(zoom);
    const bool changed = !(center == m_camera.center) || z != m_camera.zoom;
    m_camera.center = center;
    m_camera.zoom = z;
    if (changed)
        emit cameraChanged();
    MapCameraEvent e;
    e.kind = kind;
    e.center = center;
    e.zoom = z;
    emit cameraEvent(e);
}

void MapController::move(const QGeoCoordinate &center, double zoom) {
    move(GeoPoint{center.latitude(), center.longitude()}, zoom, MapCameraEventKind::Program);
}

QPointF MapController::toScreen(const QGeoCoordinate &coordinate) const {
    return m_camera.toScreen({coordinate.latitude(), coordinate.longitude()});
}

QGeoCoordinate MapController::toCoordinate(const QPointF &screen) const {
    const GeoPoint g = m_camera.toGeo(screen);
    return QGeoCoordinate(g.lat, g.lon);
}

void MapController::setViewport(QSizeF size) {
    if (size == m_camera.viewport)
        return;
    m_camera.viewport = size;
    emit viewportChanged();
    emit cameraChanged();
}

void MapController::setZoomLimits(double minZoom, double maxZoom) {
    if (minZoom == m_minZoom && maxZoom == m_maxZoom)
        return;
    m_minZoom = minZoom;
    m_maxZoom = maxZoom;
    emit zoomLimitsChanged();
    // New limits act on the current zoom at once: 18 under a new maximum of 16 becomes 16.
    const double z = clampZoom(m_camera.zoom);
    if (z != m_camera.zoom) {
        m_camera.zoom = z;
        emit cameraChanged();
    }
}

void MapController::setReady(bool ready) {
    if (ready == m_ready)
        return;
    m_ready = ready;
    emit readyChanged();
    // m_readyAnnounced is never reset, so readiness can toggle later without a second mapReady.
    if (ready && !m_readyAnnounced) {
        m_readyAnnounced = true;
        emit mapReady();
    }
}

} // namespace sv::map
