#include "app_pages.h"

#include "pages/calibration/bindings/calibration_bindings.h"
#include "pages/calibration/compass/compass_calibration_binding.h"
#include "pages/calibration/compass/compass_calibration_controller.h"
#include "pages/calibration/controllers/accelerometer_calibration_controller.h"
#include "pages/calibration/controllers/airspeed_calibration_controller.h"
#include "pages/calibration/controllers/level_calibration_controller.h"
#include "pages/calibration/controllers/rc_calibration_controller.h"
#include "pages/flight_playback/flight_playback_controller.h"
#include "pages/flight_records/flight_records_controller.h"
#include "pages/main/main_controller.h"
#include "pages/mission/bindings/mission_planning_binding.h"
#include "pages/mission/controllers/mission_planning_controller.h"
#include "pages/openipc_view_page/openipc_view_controller.h"
#include "services/connection/connection_service.h"
#include "services/database/database_service.h"
#include "services/flight_record/flight_record_service.h"
#include "services/telemetry/telemetry_service.h"
#include "services/voice/voice_service.h"
#include "states/app_state.h"
#include "states/connection_state.h"

#include <memory>

namespace {
QString page(const char *file) { return QStringLiteral("qrc:/Skyvane/qml/pages/") + QLatin1String(file); }
// A page that lives beside its controller under pages/.
QString areaPage(const char *path) { return QStringLiteral("qrc:/Skyvane/pages/") + QLatin1String(path); }
} // namespace

QString AppPages::placeholderPage() { return areaPage("common/PlaceholderPage.qml"); }

namespace {
sv::Router *g_router = nullptr;
} // namespace

void AppNavigation::setRouter(sv::Router *router) { g_router = router; }
sv::Router *AppNavigation::router() { return g_router; }
void AppNavigation::back() {
    if (g_router)
        g_router->back();
}

void MainBinding::dependencies(sv::ServiceRegistry &registry) {
    registry.putPermanentUnowned(&AppState::instance());
    auto *connectionState = registry.putPermanent(std::make_unique<ConnectionState>());
    // Starts opening the flight database; every later user finds it by type.
    registry.putPermanent(std::make_unique<DatabaseService>());
    registry.putPermanent(std::make_unique<TelemetryService>());
    auto *connection = registry.putPermanent(std::make_unique<ConnectionService>(
        *connectionState, [&registry] { return registry.find<TelemetryService>(); }));
    connection->setNavigateBack(&AppNavigation::back);
    // Every connected period becomes a flight: after the link and telemetry services it watches.
    registry.putPermanent(std::make_unique<FlightRecordService>(
        *connectionState, registry.find<TelemetryService>()->telemetryData(), *registry.find<DatabaseService>()));
    // Speech: after the telemetry service whose record it watches, before the flight screen's
    // controller loads the stored settings (the first speech settings applied are the defaults).
    registry.putPermanent(std::make_unique<VoiceService>(*registry.find<AppState>(), [&registry]() -> TelemetryData * {
        auto *telemetry = registry.find<TelemetryService>();
        return telemetry ? &telemetry->telemetryData() : nullptr;
    }));
    registry.put(std::make_unique<MainController>());
}

std::vector<sv::RouteDef> AppPages::routes() {
    const QString placeholder = placeholderPage();
    sv::RouteDef settings{"/settings", placeholder, nullptr, {}};
    settings.children = {
        {"/connection", areaPage("settings/ConnectionSettingsView.qml"), nullptr, {}},
        {"/voice", placeholder, nullptr, {}},
        {"/language", placeholder, nullptr, {}},
        {"/about", placeholder, nullptr, {}},
    };
    sv::RouteDef calibration{"/fc_calibration", areaPage("calibration/FCCalibrationPage.qml"), nullptr, {}};
    calibration.children = {
        {"/accelerometer",
         areaPage("calibration/views/AccelerometerCalibrationView.qml"),
         &AccelerometerCalibrationBinding::dependencies,
         {},
         QStringLiteral("default"),
         sv::routeController<AccelerometerCalibrationController>()},
        {"/level",
         areaPage("calibration/views/LevelCalibrationView.qml"),
         &LevelCalibrationBinding::dependencies,
         {},
         QStringLiteral("default"),
         sv::routeController<LevelCalibrationController>()},
        {"/compass",
         areaPage("calibration/compass/CompassCalibrationView.qml"),
         &CompassCalibrationBinding::dependencies,
         {},
         QStringLiteral("default"),
         sv::routeController<CompassCalibrationController>()},
        {"/rc",
         areaPage("calibration/views/RCCalibrationView.qml"),
         &RCCalibrationBinding::dependencies,
         {},
         QStringLiteral("default"),
         sv::routeController<RCCalibrationController>()},
        {"/airspeed",
         areaPage("calibration/views/AirspeedCalibrationView.qml"),
         &AirspeedCalibrationBinding::dependencies,
         {},
         QStringLiteral("default"),
         sv::routeController<AirspeedCalibrationController>()},
    };
    sv::RouteDef openipc{"/openipc_view",
                         areaPage("openipc_view_page/OpenipcViewPage.qml"),
                         &OpenipcViewBinding::dependencies,
                         {},
                         QStringLiteral("fade"),
                         sv::routeController<OpenipcViewController>()};

    return {
        {"/home",
         areaPage("main/MainView.qml"),
         &MainBinding::dependencies,
         {},
         QStringLiteral("default"),
         sv::routeController<MainController>()},
        settings,
        {"/mission_planning",
         areaPage("mission/views/MissionPlanningView.qml"),
         &MissionPlanningBinding::dependencies,
         {},
         QStringLiteral("default"),
         sv::routeController<MissionPlanningController>()},
        {"/parameters", placeholder, nullptr, {}},
        {"/fc_settings", placeholder, nullptr, {}},
        {"/osd_canvas", placeholder, nullptr, {}},
        {"/flight_records",
         areaPage("flight_records/FlightRecordsView.qml"),
         &FlightRecordsBinding::dependencies,
         {},
         QStringLiteral("default"),
         sv::routeController<FlightRecordsController>()},
        {"/flight_playback",
         areaPage("flight_playback/FlightPlaybackView.qml"),
         &FlightPlaybackBinding::dependencies,
         {},
         QStringLiteral("default"),
         sv::routeController<FlightPlaybackController>()},
        {"/feedback", placeholder, nullptr, {}},
        {"/privacy", areaPage("privacy/PrivacyPolicyView.qml"), nullptr, {}},
        calibration,
        openipc,
        {"/usb_test", areaPage("usb_test/UsbTestView.qml"), nullptr, {}},
    };
}
