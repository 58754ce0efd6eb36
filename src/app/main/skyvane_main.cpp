#include "skyvane_main.h"

#include "qml_bridge.h"

#include "pages/calibration/compass/compass_calibration_controller.h"
#include "pages/calibration/controllers/accelerometer_calibration_controller.h"
#include "pages/calibration/controllers/airspeed_calibration_controller.h"
#include "pages/calibration/controllers/level_calibration_controller.h"
#include "pages/calibration/controllers/rc_calibration_controller.h"
#include "pages/flight_playback/flight_playback_controller.h"
#include "pages/flight_records/flight_records_controller.h"
#include "pages/mission/controllers/mission_planning_controller.h"
#include "pages/main/main_controller.h"
#include "pages/main/attitude/attitude_ball_item.h"
#include "pages/main/menu/main_menu_controller.h"
#include "pages/main/dialogs/status_messages_controller.h"
#include "pages/main/more_data/more_data_controller.h"
#include "pages/settings/connection_settings_state.h"
#include "pages/main/map/track_line_feed.h"
#include "pages/usb_test/usb_test_page_state.h"
#include "plugins/desktop_platform.h"
#include "routes/app_pages.h"
#include "pages/main/rtsp/rtsp_floating_controller.h"
#include "pages/openipc_view_page/openipc_view_controller.h"
#include "services/video/video_window_service.h"
#include "services/connection/connection_service.h"
#include "services/telemetry/telemetry_service.h"
#include "states/connection_state.h"
#include "startup/app_startup.h"
#include "states/app_state.h"
#include "theme/app_theme.h"
#include "translations/app_translations.h"
#include "utils/log_util.h"
#include "utils/map_util.h"
#include "utils/marker_util.h"
#include "utils/storage_util.h"
#include "utils/ui_util.h"

#include "map/map_qml.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <exception>

bool ShellBridge::storeBool(const QString &key, bool value) { return StorageUtil::setBool(key, value); }

bool ShellBridge::storedBool(const QString &key) const { return StorageUtil::getBool(key); }

QString ShellBridge::deviceLocaleName() const {
    return QLocale::system().language() == QLocale::Chinese ? QStringLiteral("zh_CN") : QStringLiteral("en_US");
}

void ShellBridge::quit() { QCoreApplication::quit(); }

QObject *ServicesBridge::connectionState() const { return sv::ServiceRegistry::instance().find<ConnectionState>(); }
QObject *ServicesBridge::connectionService() const { return sv::ServiceRegistry::instance().find<ConnectionService>(); }
QObject *ServicesBridge::telemetryService() const { return sv::ServiceRegistry::instance().find<TelemetryService>(); }
QObject *ServicesBridge::telemetry() const {
    auto *t = sv::ServiceRegistry::instance().find<TelemetryService>();
    return t ? &t->telemetryData() : nullptr;
}

void ServicesBridge::refresh() {
    QObject *const now[4] = {connectionState(), connectionService(), telemetryService(), telemetry()};
    if (std::equal(std::begin(now), std::end(now), std::begin(m_seen)))
        return;
    std::copy(std::begin(now), std::end(now), std::begin(m_seen));
    emit changed();
}

namespace skyvane {

namespace {
sv::Router &router() {
    static sv::Router *r = [] {
        auto *created = new sv::Router(sv::ServiceRegistry::instance());
        created->setRoutes(AppPages::routes());
        AppNavigation::setRouter(created);
        return created;
    }();
    return *r;
}

template <typename T>
void registerInstance(const char *name, T *object) {
    QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    qmlRegisterSingletonInstance("Skyvane.Core", 1, 0, name, object);
}

// The shell: the toast overlay around the navigator, light theme only, starting at the route.
void runShell(QQmlEngine &engine, const QString &initialRoute) {
    // The shell starts in the device language; the stored one returns when AppState loads.
    AppTranslations::instance().setLocale(QLocale::system());
    auto *appEngine = qobject_cast<QQmlApplicationEngine *>(&engine);
    if (!appEngine)
        return;
    appEngine->setInitialProperties({{QStringLiteral("initialRoute"), initialRoute}});
    appEngine->load(QUrl(QStringLiteral("qrc:/Skyvane/qml/Main.qml")));
}
} // namespace

void registerQmlTypes() {
    static bool done = false;
    if (done)
        return;
    done = true;
    registerInstance("Router", &router());
    registerInstance("Translator", &AppTranslations::instance());
    registerInstance("Theme", &AppTheme::lightTheme());
    registerInstance("AppState", &AppState::instance());
    registerInstance("Shell", new ShellBridge());
    registerInstance("UiUtil", &UiUtil::instance());
    registerInstance("VideoWindows", &VideoWindowService::instance());
    qmlRegisterUncreatableType<RtspFloatingController>("Skyvane.Core", 1, 0, "RtspFloatingController",
                                                       QStringLiteral("created by VideoWindows"));
    registerInstance("MapUtil", new MapUtil());
    registerInstance("MarkerUtil", new MarkerUtil());
    qRegisterMetaType<MapMarkerSpec>();
    // The map component's own module, "Skyvane.Map".
    sv::map::registerQmlTypes();
    auto *services = new ServicesBridge();
    QObject::connect(&router(), &sv::Router::stackChanged, services, &ServicesBridge::refresh);
    registerInstance("Services", services);
    // What a screen may ask of the vehicle (TelemetryService.supports).
    qmlRegisterUncreatableMetaObject(VehicleOperation::staticMetaObject, "Skyvane.Core", 1, 0, "VehicleOperation",
                                     QStringLiteral("an enumeration"));
    // Page state objects, created by their pages.
    qmlRegisterType<ConnectionSettingsState>("Skyvane.Core", 1, 0, "ConnectionSettingsState");
    qmlRegisterType<UsbTestPageState>("Skyvane.Core", 1, 0, "UsbTestPageState");
    // The flight screen.
    const QString byHome = QStringLiteral("created by the home route");
    qmlRegisterUncreatableType<MainController>("Skyvane.Core", 1, 0, "MainController", byHome);
    qmlRegisterUncreatableType<MapViewController>("Skyvane.Core", 1, 0, "MapViewController", byHome);
    qmlRegisterUncreatableType<MapState>("Skyvane.Core", 1, 0, "MapState", byHome);
    qmlRegisterUncreatableType<MissionPinModel>("Skyvane.Core", 1, 0, "MissionPinModel", byHome);
    qmlRegisterUncreatableType<TelemetryService>("Skyvane.Core", 1, 0, "TelemetryService", byHome);
    qmlRegisterUncreatableType<TelemetryData>("Skyvane.Core", 1, 0, "TelemetryData", byHome);
    qmlRegisterUncreatableType<ConnectionState>("Skyvane.Core", 1, 0, "ConnectionState", byHome);
    qmlRegisterType<TrackLineFeed>("Skyvane.Core", 1, 0, "TrackLineFeed");
    // The flight screen's status bar and its dialogs.
    qmlRegisterUncreatableType<StatusBarController>("Skyvane.Core", 1, 0, "StatusBarController", byHome);
    qmlRegisterUncreatableType<StatusItemModel>("Skyvane.Core", 1, 0, "StatusItemModel", byHome);
    qmlRegisterUncreatableType<StatusItemManager>("Skyvane.Core", 1, 0, "StatusItemManager", byHome);
    qmlRegisterUncreatableType<StatusItemSortController>("Skyvane.Core", 1, 0, "StatusItemSortController", byHome);
    qmlRegisterUncreatableType<FlightDialogs>("Skyvane.Core", 1, 0, "FlightDialogs", byHome);
    qmlRegisterType<MainMenuController>("Skyvane.Core", 1, 0, "MainMenuController");
    qmlRegisterType<StatusMessagesController>("Skyvane.Core", 1, 0, "StatusMessagesController");
    qmlRegisterType<AttitudeBallItem>("Skyvane.Core", 1, 0, "AttitudeBallItem");
    // The OpenIPC video: the floating window's controller (owned by the flight screen's), the
    // page's, their video view and the link settings dialog.
    qmlRegisterUncreatableType<OpenipcFloatingController>("Skyvane.Core", 1, 0, "OpenipcFloatingController", byHome);
    qmlRegisterUncreatableType<OpenipcViewController>("Skyvane.Core", 1, 0, "OpenipcViewController",
                                                      QStringLiteral("created by its route"));
    qmlRegisterUncreatableType<OpenipcViewState>("Skyvane.Core", 1, 0, "OpenipcViewState",
                                                 QStringLiteral("made by its controller"));
    qmlRegisterUncreatableType<OpenipcSettingsState>("Skyvane.Core", 1, 0, "OpenipcSettingsState",
                                                     QStringLiteral("opened by openSettings"));
    // The more-data dialog: its controller, its cards and the flight totals it shows.
    qmlRegisterType<MoreDataController>("Skyvane.Core", 1, 0, "MoreDataController");
    qmlRegisterUncreatableType<MoreDataSection>("Skyvane.Core", 1, 0, "MoreDataSection", byHome);
    qmlRegisterUncreatableType<FlightTotals>("Skyvane.Core", 1, 0, "FlightTotals", byHome);
    // Route controllers, handed to their pages by the router.
    const QString byRoute = QStringLiteral("created by its route");
    qmlRegisterUncreatableType<AccelerometerCalibrationController>("Skyvane.Core", 1, 0,
                                                                   "AccelerometerCalibrationController", byRoute);
    qmlRegisterUncreatableType<LevelCalibrationController>("Skyvane.Core", 1, 0, "LevelCalibrationController", byRoute);
    qmlRegisterUncreatableType<AirspeedCalibrationController>("Skyvane.Core", 1, 0, "AirspeedCalibrationController",
                                                              byRoute);
    qmlRegisterUncreatableType<RCCalibrationController>("Skyvane.Core", 1, 0, "RCCalibrationController", byRoute);
    qmlRegisterUncreatableType<MissionPlanningController>("Skyvane.Core", 1, 0, "MissionPlanningController", byRoute);
    qmlRegisterUncreatableType<WaypointEditor>("Skyvane.Core", 1, 0, "WaypointEditor", byRoute);
    qmlRegisterUncreatableType<BaseWaypointEditController>("Skyvane.Core", 1, 0, "BaseWaypointEditController", byRoute);
    qRegisterMetaType<AccelCalibrationStep>();
    qmlRegisterUncreatableType<CompassCalibrationController>("Skyvane.Core", 1, 0, "CompassCalibrationController",
                                                             byRoute);
    qmlRegisterUncreatableType<FlightRecordsController>("Skyvane.Core", 1, 0, "FlightRecordsController", byRoute);
    qmlRegisterUncreatableType<FlightPlaybackController>("Skyvane.Core", 1, 0, "FlightPlaybackController", byRoute);
}

void appMain(QQmlEngine &engine) {
    // The crash-report guard: on this platform it only runs the start-up and logs what escapes.
    try {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        registerQmlTypes();
        engine.addImportPath(QStringLiteral("qrc:/"));
        DesktopPlatform::setWakeLock(true);
        // The rest runs on the event loop; this function returns at once.
        QTimer::singleShot(0, &engine, [&engine] {
            if (!AppStartup::initBasicServices(AppStartup::platformSteps()))
                return; // logged; no page is shown
            runShell(engine, AppStartup::initialRoute());
        });
        // The crash-report client answers that this platform is not supported; nothing uses it.
        (void)DesktopPlatform::crashReportInit();
    } catch (const std::exception &e) {
        LogUtil::e(QString::fromUtf8(e.what()));
    }
}

} // namespace skyvane
