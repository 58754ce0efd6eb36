/*
 * Builds the application's route table and the long-lived services behind it.
 * AppRouter::instance() creates the router on first use, loads it with AppPages::routes() and puts
 * it in the service registry, where other code finds it by type. The "/home" route names
 * MainBinding::dependencies() as its binding, and that function registers the services in
 * dependency order, each able to use those before it. The other routes pair a page with a
 * controller, a binding of its own, or neither.
 */
#include "app_pages.h"

#include "pages/calibration/compass/compass_calibration_controller.h"
#include "pages/calibration/controllers/accelerometer_calibration_controller.h"
#include "pages/calibration/controllers/airspeed_calibration_controller.h"
#include "pages/calibration/controllers/level_calibration_controller.h"
#include "pages/calibration/controllers/rc_calibration_controller.h"
#include "pages/fc_settings/fc_settings_controller.h"
#include "pages/flight_playback/flight_playback_controller.h"
#include "pages/flight_records/flight_records_controller.h"
#include "pages/main/main_controller.h"
#include "pages/mission/controllers/mission_planning_controller.h"
#include "pages/openipc_view_page/openipc_view_controller.h"
#include "pages/osd/osd_editor_binding.h"
#include "pages/parameters/parameters_controller.h"
#include "pages/settings/connection_settings_state.h"
#include "pages/settings/map_settings_controller.h"
#include "pages/settings/settings_binding.h"
#include "pages/settings/settings_controller.h"
#include "services/connection/connection_service.h"
#include "services/database/database_service.h"
#include "services/flight_record/flight_record_service.h"
#include "services/telemetry/telemetry_service.h"
#include "services/voice/voice_service.h"
#include "states/app_state.h"
#include "states/connection_state.h"

#include <QJSEngine>

#include <memory>

namespace {
// A page that lives beside its controller under pages/.
QString areaPage(const char *path) { return QStringLiteral("qrc:/Skyvane/pages/") + QLatin1String(path); }
} // namespace

QString AppPages::placeholderPage() { return areaPage("common/PlaceholderPage.qml"); }

sv::Router &AppRouter::instance() {
    // The lambda runs once, on the first call, and the router is never deleted, so references to
    // it stay valid until the process ends. Nothing called from inside the lambda may call
    // instance() again, since the static is still being initialised.
    static sv::Router *router = [] {
        auto &registry = sv::ServiceRegistry::instance();
        auto *created = new sv::Router(registry);
        // The routes are set before the router is registered, so code that finds it in the
        // registry gets a router with its table already in place.
        created->setRoutes(AppPages::routes());
        registry.putPermanentUnowned(created);
        return created;
    }();
    return *router;
}

sv::Router *AppRouter::create(QQmlEngine *, QJSEngine *) {
    // QML asks for the singleton through this function. Without the explicit C++ ownership the QML
    // engine could delete an object that the registry and instance() still refer to.
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void MainBinding::dependencies(sv::ServiceRegistry &registry) {
    // Registered without ownership because the object belongs to AppState::instance(). It has to
    // come first: the voice service below dereferences the result of find<AppState>() without a
    // null check.
    registry.putPermanentUnowned(&AppState::instance());
    // The registry takes the object, and the returned pointer is kept because the connection and
    // flight record services are both built with a reference to it.
    auto *connectionState = registry.putPermanent(std::make_unique<ConnectionState>());
    // Starts opening the flight database; every later user finds it by type.
    registry.putPermanent(std::make_unique<DatabaseService>());
    // Must stand before the flight record service, which dereferences find<TelemetryService>()
    // while it is being constructed. The database service above is dereferenced there in the same
    // way.
    registry.putPermanent(std::make_unique<TelemetryService>());
    // The telemetry service is passed as a lookup function, so it is found when the connection
    // service asks for it and not when this line runs.
    auto *connection = registry.putPermanent(std::make_unique<ConnectionService>(
        *connectionState, [&registry] { return registry.find<TelemetryService>(); }));
    // The application's router is a permanent service of the same registry (see skyvane_main.cpp).
    connection->setNavigateBack([&registry] {
        // Looked up at the moment of navigating back; with no router registered the request does
        // nothing.
        if (auto *router = registry.find<sv::Router>())
            router->back();
    });
    // Every connected period becomes a flight: after the link and telemetry services it watches.
    registry.putPermanent(std::make_unique<FlightRecordService>(
        *connectionState, registry.find<TelemetryService>()->telemetryData(), *registry.find<DatabaseService>()));
    // Speech: after the telemetry service whose record it watches, before the flight screen's
    // controller loads the stored settings (the first speech settings applied are the defaults).
    registry.putPermanent(std::make_unique<VoiceService>(*registry.find<AppState>(), [&registry]() -> TelemetryData * {
        // Each call looks the service up again and answers null when there is none. The record
        // still belongs to the telemetry service; the caller only borrows its address.
        auto *telemetry = registry.find<TelemetryService>();
        return telemetry ? &telemetry->telemetryData() : nullptr;
    }));
    // Added with put() where the services use putPermanent(): this is the controller of the
    // "/home" page, which its route also names, and not a service for the whole application.
    registry.put(std::make_unique<MainController>());
}

std::vector<sv::RouteDef> AppPages::routes() {
    using sv::controllerRoute;
    const QString placeholder = placeholderPage();
    // Built as a separate variable so that its children can be filled in before it is copied into
    // the returned list. The fields are path, page, binding, an empty list, transition name and
    // controller.
    sv::RouteDef settings{"/settings",
                          areaPage("settings/SettingsHubView.qml"),
                          &SettingsBinding::dependencies,
                          {},
                          QStringLiteral("default"),
                          sv::routeController<SettingsController>()};
    // Child paths are written without the parent's "/settings". Entries with a null binding and no
    // controller, such as "/voice", rely on the page to create its own state object.
    settings.children = {
        controllerRoute<ConnectionSettingsState>("/connection", areaPage("settings/ConnectionSettingsView.qml")),
        controllerRoute<MapSettingsController>("/map", areaPage("settings/MapSettingsView.qml")),
        {"/interface", areaPage("settings/InterfaceSettingsView.qml"), nullptr, {}},
        {"/voice", areaPage("settings/voice/VoiceSettingsView.qml"), nullptr, {}},
        {"/language", areaPage("settings/LanguageSettingsView.qml"), nullptr, {}},
        // Works on the hub's controller, found by type while the hub is on the stack.
        {"/about",
         areaPage("settings/AboutView.qml"),
         nullptr,
         {},
         QStringLiteral("default"),
         sv::routeController<SettingsController>()},
    };
    // The calibration page itself has neither binding nor controller; each calibration below it
    // brings its own controller.
    sv::RouteDef calibration{"/fc_calibration", areaPage("calibration/FCCalibrationPage.qml"), nullptr, {}};
    calibration.children = {
        controllerRoute<AccelerometerCalibrationController>(
            "/accelerometer", areaPage("calibration/views/AccelerometerCalibrationView.qml")),
        controllerRoute<LevelCalibrationController>("/level", areaPage("calibration/views/LevelCalibrationView.qml")),
        controllerRoute<CompassCalibrationController>("/compass",
                                                      areaPage("calibration/compass/CompassCalibrationView.qml")),
        controllerRoute<RCCalibrationController>("/rc", areaPage("calibration/views/RCCalibrationView.qml")),
        controllerRoute<AirspeedCalibrationController>("/airspeed",
                                                       areaPage("calibration/views/AirspeedCalibrationView.qml")),
    };

    // The braced list copies settings and calibration as they are now, so a child added to either
    // variable after this point would not reach the router. A new top-level page is added here, a
    // sub-page in the children lists above.
    return {
        {"/home",
         areaPage("main/MainView.qml"),
         &MainBinding::dependencies,
         {},
         QStringLiteral("default"),
         sv::routeController<MainController>()},
        settings,
        controllerRoute<MissionPlanningController>("/mission_planning",
                                                   areaPage("mission/views/MissionPlanningView.qml")),
        controllerRoute<ParametersController>("/parameters", areaPage("parameters/ParametersView.qml")),
        controllerRoute<FcSettingsController>("/fc_settings", areaPage("fc_settings/FcSettingsView.qml")),
        OsdEditorBinding::route("/osd_canvas", areaPage("osd/OsdEditorView.qml")),
        controllerRoute<FlightRecordsController>("/flight_records", areaPage("flight_records/FlightRecordsView.qml")),
        controllerRoute<FlightPlaybackController>("/flight_playback",
                                                  areaPage("flight_playback/FlightPlaybackView.qml")),
        // Opened from the about page; works on the settings hub's controller.
        {"/feedback",
         areaPage("settings/FeedbackView.qml"),
         nullptr,
         {},
         QStringLiteral("default"),
         sv::routeController<SettingsController>()},
        {"/privacy", areaPage("privacy/PrivacyPolicyView.qml"), nullptr, {}},
        calibration,
        controllerRoute<OpenipcViewController>("/openipc_view", areaPage("openipc_view_page/OpenipcViewPage.qml"),
                                               QStringLiteral("fade")),
        {"/usb_test", areaPage("usb_test/UsbTestView.qml"), nullptr, {}},
    };
}
