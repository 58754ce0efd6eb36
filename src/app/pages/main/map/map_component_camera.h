#pragma once

#include "pages/main/map/map_camera.h"

#include "map/map_controller.h"

// The flight screen's camera over the map component's camera controller, which exists before
// the map view and is handed to it.
class MapComponentCamera final : public MapCamera {
    Q_OBJECT
public:
    explicit MapComponentCamera(QObject *parent = nullptr);

    QObject *controller() override { return m_controller; }
    sv::map::MapController *mapController() const { return m_controller; }
    QGeoCoordinate center() const override;
    double zoom() const override;
    QSizeF viewport() const override { return m_controller->viewportSize(); }
    void jumpTo(const QGeoCoordinate &center, double zoom) override;
    void flyTo(const QGeoCoordinate &center, double zoom) override;

    static Cause causeOf(sv::map::MapCameraEventKind::Kind kind);

private:
    sv::map::MapController *m_controller;
};
