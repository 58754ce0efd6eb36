#pragma once

#include "pages/main/more_data/flight_totals.h"
#include "pages/main/map/map_view_controller.h"
#include "pages/main/openipc/openipc_floating_controller.h"
#include "pages/main/status_bar/status_bar_controller.h"
#include "services/update/version_service.h"

#include <reactive/observable.h>

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class KeepAwake;

// The flight screen's controller (route "/home"). Its start keeps the display awake, loads the
// stored settings into AppState, finds the telemetry service and installs the three reactions
// of the home page: a lost link clears the record; a completed parameter list on MAVLink asks
// for ATTITUDE at 10 Hz and the autopilot version; entering AUTO without a mission in the record
// asks for the mission. It owns the map's controller and the flags the layout reads.
class MainController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the home route")
    Q_PROPERTY(bool servicesReady READ servicesReady NOTIFY servicesReadyChanged)
    Q_PROPERTY(bool mapReady READ mapReady NOTIFY mapReadyChanged)
    Q_PROPERTY(QString initError READ initError NOTIFY initErrorChanged)
    Q_PROPERTY(bool showParamProgress READ showParamProgress NOTIFY showParamProgressChanged)
    Q_PROPERTY(bool showOpenIpcWindow READ showOpenIpcWindow NOTIFY showOpenIpcWindowChanged)
    Q_PROPERTY(bool paramBannerVisible READ paramBannerVisible NOTIFY paramBannerChanged)
    Q_PROPERTY(int paramProgress READ paramProgress NOTIFY paramBannerChanged)
    Q_PROPERTY(bool hasStatusMessages READ hasStatusMessages NOTIFY hasStatusMessagesChanged)
    Q_PROPERTY(MapViewController *mapViewController READ mapViewController CONSTANT)
    Q_PROPERTY(StatusBarController *statusBar READ statusBar CONSTANT)
    Q_PROPERTY(TelemetryService *telemetryService READ telemetryService NOTIFY servicesReadyChanged)
    Q_PROPERTY(TelemetryData *telemetry READ telemetry NOTIFY servicesReadyChanged)
    Q_PROPERTY(ConnectionState *connectionState READ connectionState CONSTANT)
    Q_PROPERTY(OpenipcFloatingController *openIpcWindow READ openIpcWindow CONSTANT)
    Q_PROPERTY(FlightTotals *flightTotals READ flightTotals CONSTANT)
    Q_PROPERTY(VersionService *versionService READ versionService NOTIFY servicesReadyChanged)

public:
    // Where the controller finds what it works with; unset members come from the registry and
    // the platform.
    struct Environment {
        ConnectionState *connectionState = nullptr;
        // Finds the telemetry service once the settings are loaded.
        std::function<TelemetryService *()> findTelemetry;
        // Loads the stored settings into AppState; throws on failure.
        std::function<void()> loadSettings;
        KeepAwake *keepAwake = nullptr;
        MapViewController::Environment map;
        // Where the status items' order and visibility live; unset: the settings store.
        StatusItemStore *statusItems = nullptr;
        // Makes and registers the update service once the settings are loaded; unset: a
        // VersionService registered by type in the route's scope.
        std::function<VersionService *()> registerVersionService;
    };

    MainController() : MainController(Environment()) {}
    explicit MainController(Environment environment);
    ~MainController() override;

    // The start: keep-awake (not awaited), the services, then the reactions. A failure of the
    // services is logged and shown; no reaction is installed then.
    void onStart();
    // Lets the display sleep again.
    void onClose();

    bool servicesReady() const { return m_servicesReady; }
    bool mapReady() const { return m_mapReady; }
    QString initError() const { return m_initError; }
    bool showParamProgress() const { return m_showParamProgress; }
    bool showOpenIpcWindow() const { return m_showOpenIpcWindow; }
    // The parameter-loading banner: a download under way (not complete, progress above 0)
    // that the user has not closed.
    bool paramBannerVisible() const;
    int paramProgress() const;
    // The status-messages control shows while the record holds any status text.
    bool hasStatusMessages() const;
    MapViewController *mapViewController() { return &m_map; }
    StatusBarController *statusBar() { return &m_statusBar; }
    TelemetryService *telemetryService() const { return m_telemetry; }
    TelemetryData *telemetry() const;
    ConnectionState *connectionState() const { return m_env.connectionState; }
    // The OpenIPC window's controller; its close button hides the window again.
    OpenipcFloatingController *openIpcWindow() { return &m_openIpc; }
    // The totals of the flight under way, counted from the record since the link came up.
    FlightTotals *flightTotals() { return &m_totals; }
    // The update service whose dialogs the flight screen hosts (null until the services are up).
    VersionService *versionService() const { return m_versionService; }

    // The banner's close button: hidden for the rest of the run.
    Q_INVOKABLE void closeParamProgress();
    Q_INVOKABLE void toggleOpenIpcWindow();
    // The home page may always be left.
    Q_INVOKABLE bool onWillPop() const { return true; }

signals:
    void servicesReadyChanged();
    void mapReadyChanged();
    void initErrorChanged();
    void showParamProgressChanged();
    void showOpenIpcWindowChanged();
    void paramBannerChanged();
    void hasStatusMessagesChanged();

private:
    void initServices();
    void initConnectionListener();
    void setServicesReady(bool v);
    void setMapReady(bool v);
    void setShowParamProgress(bool v);
    void setShowOpenIpcWindow(bool v);

    Environment m_env;
    MapViewController m_map;
    StatusBarController m_statusBar;
    OpenipcFloatingController m_openIpc;
    FlightTotals m_totals;
    TelemetryService *m_telemetry = nullptr;
    QPointer<VersionService> m_versionService;
    QString m_initError;
    bool m_started = false;
    sv::Observable<bool> m_servicesReady{false};
    sv::Observable<bool> m_mapReady{false};
    sv::Observable<bool> m_showParamProgress{true};
    sv::Observable<bool> m_showOpenIpcWindow{false};
    sv::Observable<bool> m_hasStatusMessages{false};
};
