/*
 * Decides where the flight screen's map looks, from the vehicle's position and home, the device's
 * location and the user's actions. onStart makes the camera and connects telemetry; when the map
 * reports ready, onMapReady adds the scroll-wheel and location listeners. Two flags,
 * m_aircraftShown and the state's initialPositionSet, keep these sources from moving the map over
 * one another: once either is set, a device fix or reported home no longer centres it. Moves made
 * by code are not recorded by the camera listener, so methods that choose a new centre or zoom
 * write it to the state themselves.
 */
#include "map_view_controller.h"

#include "pages/main/map/map_component_camera.h"
#include "services/telemetry/protocol/protocol_adapter.h"
#include "services/telemetry/telemetry_service.h"
#include "states/app_state.h"
#include "states/connection_state.h"
#include "translations/app_translations.h"
#include "utils/future_util.h"
#include "utils/location_util.h"
#include "utils/log_util.h"
#include "utils/marker_util.h"
#include "utils/ui_util.h"

#include <reactive/service_registry.h>

#include <stdexcept>

namespace {

bool isAuto(const QString &mode) { return mode.toLower() == QLatin1String("auto"); }

} // namespace

MapViewController::MapViewController(Environment environment, QObject *parent)
    : QObject(parent), m_env(std::move(environment)) {
    // Services are looked up once, here, so they must be registered before this object is built; a
    // telemetry service registered later is not picked up.
    auto &registry = sv::ServiceRegistry::instance();
    if (!m_env.telemetry)
        m_env.telemetry = registry.find<TelemetryService>();
    if (!m_env.connectionState)
        m_env.connectionState = registry.find<ConnectionState>();
    if (!m_env.appState)
        m_env.appState = &AppState::instance();
    // Only the recipe is stored; the camera is created in onStart, where a failure can be caught
    // and shown.
    if (!m_env.createCamera)
        m_env.createCamera = [] { return std::make_unique<MapComponentCamera>(); };
    if (!m_env.openLocation)
        m_env.openLocation = [] { return LocationUtil::getLocationStream(); };
}

MapViewController::~MapViewController() = default;

TelemetryData *MapViewController::data() const { return m_env.telemetry ? &m_env.telemetry->telemetryData() : nullptr; }

void MapViewController::onStart() {
    if (m_started)
        return;
    m_started = true;
    // A camera failure does not stop the start: the telemetry listeners are still installed, so
    // marker and mission visibility keep updating, and methods that move the camera check for
    // null.
    initializeController();
    initTelemetryListeners();
}

void MapViewController::initializeController() {
    try {
        m_camera = m_env.createCamera();
        // A null result is turned into an exception so that both kinds of failure share the
        // handler below.
        if (!m_camera)
            throw std::runtime_error("no map camera");
        m_state.setMapController(m_camera->controller());
        // The map's ready callback.
        connect(m_camera.get(), &MapCamera::ready, this, &MapViewController::onMapReady);
    } catch (const std::exception &e) {
        m_camera.reset();
        const QString text = AppTranslations::tr(QStringLiteral("map.init_failed_message"))
                                 .replace(QStringLiteral("{error}"), QString::fromUtf8(e.what()));
        LogUtil::e(text);
        UiUtil::showErrorSnackBar(text);
        // Shown where the map's progress indicator was, instead of spinning for ever.
        m_initError = text;
        emit initErrorChanged();
    }
}

void MapViewController::initTelemetryListeners() {
    AppState *app = m_env.appState;
    // The settings signals are connected before the telemetry check, so icon and track width
    // follow the settings even without a telemetry service.
    connect(app, &AppState::aircraftIconChanged, this, &MapViewController::aircraftIconStyleChanged);
    connect(app, &AppState::trackLineWidthChanged, this, &MapViewController::trackLineWidthChanged);
    TelemetryService *telemetry = m_env.telemetry;
    if (!telemetry)
        return;
    TelemetryData *d = &telemetry->telemetryData();
    connect(d, &TelemetryData::positionChanged, this,
            [this, telemetry, d] { updateAircraftPosition(d->position(), telemetry->isPositionValid()); });
    connect(telemetry, &TelemetryService::isPositionValidChanged, this, [this, telemetry, d] {
        emit aircraftVisibleChanged();
        emit canSetHomeChanged();
        // A fix can come after the position itself: the valid flag is the first valid position
        // then (following moves with the next position, as ever).
        if (!m_state.followAircraft())
            updateAircraftPosition(d->position(), telemetry->isPositionValid());
    });
    // Each new link shows its aircraft once more.
    if (m_env.connectionState)
        connect(m_env.connectionState, &ConnectionState::isConnectedChanged, this, [this] {
            // Reset when the link comes up, not when it drops. While the link is down the flag
            // stays set, so a device fix does not pull the map away from the last aircraft
            // position.
            if (m_env.connectionState->isConnected())
                m_aircraftShown = false;
        });
    connect(d, &TelemetryData::satelliteCountChanged, this, &MapViewController::canSetHomeChanged);
    connect(d, &TelemetryData::homePositionChanged, this, [this, d] { takeVehicleHome(d->homePosition()); });
    connect(d, &TelemetryData::flightModeChanged, this, &MapViewController::missionVisibleChanged);
    connect(d, &TelemetryData::waypointsChanged, this, [this, d] {
        // The pins are replaced before the signal, because missionLineVisible counts them when the
        // layout reads it again.
        m_missionPins.setMission(d->waypoints().items());
        emit missionVisibleChanged();
    });
    // Takes in a mission the record already held before the listener was connected.
    m_missionPins.setMission(d->waypoints().items());
}

bool MapViewController::aircraftVisible() const { return m_env.telemetry && m_env.telemetry->isPositionValid(); }

int MapViewController::aircraftIconStyle() const {
    return static_cast<int>(MarkerUtil::styleFromName(m_env.appState->aircraftIcon()));
}

QString MapViewController::aircraftImage() const {
    return MarkerUtil::imageFor(MarkerUtil::styleFromName(m_env.appState->aircraftIcon()));
}

// Any name other than "thick" and "thin", an empty one included, gives the middle width of 3.
double MapViewController::trackLineWidth() const {
    const QString width = m_env.appState->trackLineWidth();
    if (width == QLatin1String("thick"))
        return 5;
    if (width == QLatin1String("thin"))
        return 1.5;
    return 3;
}

bool MapViewController::missionVisible() const {
    const TelemetryData *d = data();
    return d && !d->waypoints().isEmpty() && isAuto(d->flightMode());
}

bool MapViewController::canSetHome() const {
    const TelemetryData *d = data();
    // A non-null record means m_env.telemetry is set too. The comparison is strict: 6 satellites
    // are not enough here and 7 are, while the long press accepts 6.
    return d && m_env.telemetry->isPositionValid() && d->satelliteCount() > kSetHomeMinSatellites;
}

void MapViewController::updateAircraftPosition(const QGeoCoordinate &position, bool valid) {
    if (!valid || !m_camera || !position.isValid())
        return;
    // Following: every position. Otherwise the first valid one of a link brings the aircraft into
    // view once (the record holds 0,0 until the vehicle sends a position); after that the camera
    // is the user's.
    const bool placeholder = position.latitude() == 0 && position.longitude() == 0;
    // With follow off on a new link, a position of 0,0 returns here and leaves the flag clear; the
    // next real position moves the camera and sets it, and later ones return here.
    if (!m_state.followAircraft() && (m_aircraftShown || placeholder))
        return;
    m_aircraftShown = true;
    // The recorded zoom is used, not the camera's current one, so after a pinch this move goes
    // back to the zoom last recorded.
    m_camera->jumpTo(position, m_state.zoom());
}

// Can run more than once, from the camera's ready signal and from QML. Both listener steps guard
// against a second installation, while the centre and zoom are recorded again on each call.
void MapViewController::onMapReady() {
    initMapListeners();
    initLocation();
    if (m_camera) {
        m_state.setCenter(m_camera->center());
        m_state.setZoom(m_camera->zoom());
    }
}

void MapViewController::initMapListeners() {
    if (!m_camera || m_mapListenersInstalled)
        return;
    m_mapListenersInstalled = true;
    // Only a scroll-wheel zoom is the user choosing a zoom to keep; pinches, drags and the
    // system's own moves leave the recorded camera alone.
    connect(m_camera.get(), &MapCamera::moved, this,
            [this](MapCamera::Cause cause, const QGeoCoordinate &center, double zoom) {
                // If the wheel sets zoom 17 and a pinch then goes to 12, the state keeps 17, and
                // the next recentring returns to 17.
                if (cause != MapCamera::Cause::scrollWheel)
                    return;
                m_state.setCenter(center);
                m_state.setZoom(zoom);
            });
}

void MapViewController::initLocation() {
    // A stream that failed to open leaves this null, so a later onMapReady tries again.
    if (m_location)
        return;
    try {
        m_location = m_env.openLocation();
    } catch (const std::exception &e) {
        // Device location is optional: the failure is only logged, and the map goes on without it.
        LogUtil::d(QString::fromUtf8(e.what()));
        return;
    }
    if (!m_location)
        return;
    // Each fix replaces the home point, but centring happens at most once, since
    // updateInitialPosition sets the flag tested here.
    connect(m_location.get(), &LocationStream::position, this, [this](double latitude, double longitude) {
        const QGeoCoordinate point(latitude, longitude);
        m_state.setHomePosition(point);
        // The device's own place is only a start for a map that shows no aircraft yet.
        if (!m_state.initialPositionSet() && !m_aircraftShown)
            updateInitialPosition(point);
    });
    connect(m_location.get(), &LocationStream::error, this, [](const QString &text) { LogUtil::d(text); });
}

void MapViewController::takeVehicleHome(const QGeoCoordinate &home) {
    // (0, 0) is the record's "no home" (a new record, a lost link): the map keeps its home.
    if (!home.isValid() || (home.latitude() == 0 && home.longitude() == 0))
        return;
    m_state.setHomePosition(home);
    // Like the device's place: a start only for a map that shows nothing placed yet.
    if (!m_state.initialPositionSet() && !m_aircraftShown)
        updateInitialPosition(home);
}

// Without a camera nothing is written, not even the home, so callers that must keep the home store
// it before calling. The centred flag is never cleared again, which makes the automatic centring a
// one-time event.
void MapViewController::updateInitialPosition(const QGeoCoordinate &point) {
    if (!m_camera)
        return;
    m_state.setHomePosition(point);
    m_state.setCenter(point);
    m_state.setZoom(kLocateZoom);
    m_state.setInitialPositionSet(true);
    m_camera->flyTo(point, kLocateZoom);
}

void MapViewController::moveToCurrentPosition() {
    if (!m_camera)
        return;
    // Following must end first, or the next vehicle position would jump the camera back to the
    // aircraft.
    m_state.setFollowAircraft(false);
    m_camera->flyTo(m_state.homePosition(), m_state.zoom());
}

void MapViewController::locate() {
    // Stored before the move because moveToCurrentPosition flies at the recorded zoom.
    m_state.setZoom(kLocateZoom);
    moveToCurrentPosition();
}

void MapViewController::toggleFollowAircraft(bool valid) {
    if (!valid) {
        UiUtil::showWarningSnackBar(AppTranslations::tr(QStringLiteral("map.wait_for_aircraft")));
        return;
    }
    // Only the switch changes here; when it turns on, the camera moves with the next reported
    // position.
    m_state.setFollowAircraft(!m_state.followAircraft());
}

void MapViewController::setHomeToAircraft() {
    if (!canSetHome())
        return;
    // canSetHome has already shown that the record exists, so data() is not null here.
    const QGeoCoordinate point = data()->position();
    m_state.setHomePosition(point);
    updateInitialPosition(point);
    UiUtil::showSuccessSnackBar(AppTranslations::tr(QStringLiteral("home_position_set")));
}

void MapViewController::toggleMapType() { m_env.appState->updateUseVectorMap(!m_env.appState->useVectorMap()); }

void MapViewController::onMapLongPress(const QGeoCoordinate &point) {
    const TelemetryData *d = data();
    // No record, a disarmed vehicle and too few satellites share one warning. With 5 satellites
    // the press is refused; with 6 it goes on to flyTo.
    if (!d || !d->armed() || d->satelliteCount() < kFlyToMinSatellites) {
        UiUtil::showWarningSnackBar(AppTranslations::tr(QStringLiteral("mission.waypoint.nofix")));
        return;
    }
    flyTo(point);
}

void MapViewController::flyTo(const QGeoCoordinate &point) {
    // The success toast only once the command has been handed to a live link; a missing link
    // or a protocol that cannot fly to a point is said plainly.
    const bool linked = m_env.connectionState && m_env.connectionState->isConnected();
    // A missing connection state counts as no link. The telemetry pointer needs no check, because
    // onMapLongPress returned earlier if there was no record.
    if (!linked || !m_env.telemetry->currentAdapter()) {
        UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("map.fly_to_no_link")));
        return;
    }
    whenFinished(m_env.telemetry->goLocation(point), this, [](const QFuture<void> &f) {
        try {
            // The future has finished by now, so this does not block; it rethrows an exception
            // stored in it. The copy is needed because f is const. The unsupported case is caught
            // before the general one to get its own message, and both return before the success
            // toast.
            QFuture<void>(f).waitForFinished();
        } catch (const UnimplementedOperation &) {
            UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("map.fly_to_unsupported")));
            return;
        } catch (const std::exception &e) {
            UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("map.fly_to_failed"))
                                          .replace(QStringLiteral("{error}"), QString::fromUtf8(e.what())));
            return;
        }
        UiUtil::showSuccessSnackBar(AppTranslations::tr(QStringLiteral("mission.upload.success")));
    });
}
