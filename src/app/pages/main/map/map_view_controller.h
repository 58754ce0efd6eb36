#pragma once

#include "pages/main/map/map_camera.h"
#include "pages/main/map/map_state.h"
#include "pages/main/map/mission_pin_model.h"

#include <reactive/observable.h>

#include <QGeoCoordinate>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

#include "services/telemetry/telemetry_service.h"
#include "states/connection_state.h"

class AppState;
class LocationStream;

// The flight screen's map: owns MapState and reacts to the vehicle position (follow), the
// ground device's location and the home the vehicle reports (home and the first centring),
// scroll-wheel zooms (recorded) and a long press (fly the aircraft to the pressed point). It also
// answers what the map draws: the aircraft marker while the position is valid, the mission only
// in AUTO, the track width.
class MapViewController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the home route")
    Q_PROPERTY(MapState *mapState READ mapState CONSTANT)
    Q_PROPERTY(QString initError READ initError NOTIFY initErrorChanged)
    Q_PROPERTY(bool aircraftVisible READ aircraftVisible NOTIFY aircraftVisibleChanged)
    Q_PROPERTY(int aircraftIconStyle READ aircraftIconStyle NOTIFY aircraftIconStyleChanged)
    Q_PROPERTY(QString aircraftImage READ aircraftImage NOTIFY aircraftIconStyleChanged)
    Q_PROPERTY(double trackLineWidth READ trackLineWidth NOTIFY trackLineWidthChanged)
    Q_PROPERTY(bool missionVisible READ missionVisible NOTIFY missionVisibleChanged)
    Q_PROPERTY(bool missionLineVisible READ missionLineVisible NOTIFY missionVisibleChanged)
    Q_PROPERTY(MissionPinModel *missionPins READ missionPins CONSTANT)
    Q_PROPERTY(bool canSetHome READ canSetHome NOTIFY canSetHomeChanged)

public:
    // Zoom of the first centring, of the locate control and of set home.
    static constexpr double kLocateZoom = 15;
    // Fly-to needs at least this many satellites; set home needs more than kSetHomeMinSatellites.
    static constexpr int kFlyToMinSatellites = 6;
    static constexpr int kSetHomeMinSatellites = 6;

    // Where the controller finds what it works with; unset members come from the registry and
    // the platform.
    struct Environment {
        TelemetryService *telemetry = nullptr;
        ConnectionState *connectionState = nullptr;
        AppState *appState = nullptr;
        // Creates the map's camera; may throw.
        std::function<std::unique_ptr<MapCamera>()> createCamera;
        // Opens the device location stream.
        std::function<std::unique_ptr<LocationStream>()> openLocation;
    };

    MapViewController() : MapViewController(Environment()) {}
    explicit MapViewController(Environment environment, QObject *parent = nullptr);
    ~MapViewController() override;

    // Creates the camera and starts following the vehicle position.
    void onStart();

    MapState *mapState() { return &m_state; }
    MapCamera *camera() const { return m_camera.get(); }
    QString initError() const { return m_initError; }
    bool aircraftVisible() const;
    int aircraftIconStyle() const;
    QString aircraftImage() const;
    double trackLineWidth() const;
    bool missionVisible() const;
    bool missionLineVisible() const { return missionVisible() && m_missionPins.rowCount() >= 2; }
    MissionPinModel *missionPins() { return &m_missionPins; }
    bool canSetHome() const;

    // The map's ready callback: subscribes to camera events and device location (once), then
    // records the camera's centre and zoom.
    Q_INVOKABLE void onMapReady();
    // The map's long press: flies the aircraft to `point` when it is armed with a position fix.
    Q_INVOKABLE void onMapLongPress(const QGeoCoordinate &point);
    // `valid`: whether the vehicle position was valid when the control was built.
    Q_INVOKABLE void toggleFollowAircraft(bool valid);
    Q_INVOKABLE void moveToCurrentPosition();
    // The locate control: zoom 15, then to the flight screen's home.
    Q_INVOKABLE void locate();
    // The set-home control: the aircraft's position becomes the map's home (never sent to the
    // vehicle). Does nothing unless canSetHome.
    Q_INVOKABLE void setHomeToAircraft();
    // The map-type control: vector map on or off (stored at once).
    Q_INVOKABLE void toggleMapType();

    void updateAircraftPosition(const QGeoCoordinate &position, bool valid);
    void updateInitialPosition(const QGeoCoordinate &point);

signals:
    void initErrorChanged();
    void aircraftVisibleChanged();
    void aircraftIconStyleChanged();
    void trackLineWidthChanged();
    void missionVisibleChanged();
    void canSetHomeChanged();

private:
    void initializeController();
    void initTelemetryListeners();
    void initMapListeners();
    void initLocation();
    // The vehicle reported its home: it becomes the map's home (the latest of it, a device fix and
    // the set-home control wins), and the first centre when nothing placed the map yet.
    void takeVehicleHome(const QGeoCoordinate &home);
    void flyTo(const QGeoCoordinate &point);
    TelemetryData *data() const;

    Environment m_env;
    MapState m_state;
    MissionPinModel m_missionPins;
    std::unique_ptr<MapCamera> m_camera;
    std::unique_ptr<LocationStream> m_location;
    QString m_initError;
    bool m_started = false;
    bool m_mapListenersInstalled = false;
    bool m_aircraftShown = false; // the camera went to the aircraft on this link
};
