/*
 * Opens and closes the main menu and turns a tapped tile into a route, a notice or a request for a
 * stream address. The outside services are reached through the functions in m_env, which
 * withDefaults completes at construction. open() looks the services up and starts following the
 * parameter list; activate() closes the menu first and then acts, asking parametersComplete() for
 * the gated tiles.
 */
#include "main_menu_controller.h"

#include "pages/main/main_controller.h"
#include "services/connection/connection_service.h"
#include "services/telemetry/telemetry_service.h"
#include "pages/main/rtsp/video_window_service.h"
#include "states/connection_state.h"
#include "translations/app_translations.h"
#include "utils/log_util.h"
#include "utils/ui_util.h"

#include <reactive/router.h>
#include <reactive/service_registry.h>

#include <cmath>
#include <stdexcept>

namespace {

// Fills only the functions the caller left empty, so a caller may replace a single one. The rest
// of the class calls them without a null check and depends on this.
MainMenuController::Environment withDefaults(MainMenuController::Environment env) {
    if (!env.findTelemetry)
        env.findTelemetry = [] { return sv::ServiceRegistry::instance().find<TelemetryService>(); };
    if (!env.findConnection)
        env.findConnection = [] { return sv::ServiceRegistry::instance().find<ConnectionService>(); };
    if (!env.mainRegistered)
        env.mainRegistered = [] { return sv::ServiceRegistry::instance().find<MainController>() != nullptr; };
    if (!env.navigate)
        env.navigate = [](const QString &route) {
            // Without a registered router the request is dropped silently.
            if (auto *router = sv::ServiceRegistry::instance().find<sv::Router>())
                router->toNamed(route);
        };
    if (!env.videoWindowOpen)
        env.videoWindowOpen = [] { return VideoWindowService::instance().rtspOpen(); };
    if (!env.dismissToasts)
        env.dismissToasts = [] { UiUtil::instance().dismissAll(); };
    return env;
}

} // namespace

MainMenuController::MainMenuController(QObject *parent) : MainMenuController(Environment{}, parent) {}

MainMenuController::MainMenuController(Environment environment, QObject *parent)
    : QObject(parent), m_env(withDefaults(std::move(environment))) {}

MainMenuController::~MainMenuController() = default;

// A 500 px window gives a 450 px menu, while a 600 px window gives 400.
double MainMenuController::menuWidth(double windowWidth) { return windowWidth >= 600 ? 400 : 0.9 * windowWidth; }

// A 400 px menu gives 400 / 156 = 2.56 and so two columns; a 320 px window has a 288 px menu and
// one column.
int MainMenuController::columnCount(double menuWidth) {
    // A window under about 173 px would leave no full column; one narrow column is still usable.
    return std::max(1, static_cast<int>(std::floor(menuWidth / 156)));
}

// False until open() has found the telemetry service, and again if that service is destroyed.
bool MainMenuController::parametersComplete() const {
    return m_telemetry && m_telemetry->telemetryData().parameterListComplete();
}

// The throws serve as one common way out to the log line. They all come before the first member is
// changed, so a missing service leaves the menu's state and the earlier watch as they were; the
// toasts are gone by then.
bool MainMenuController::open() {
    try {
        m_env.dismissToasts();
        auto *telemetry = m_env.findTelemetry();
        auto *connection = m_env.findConnection();
        if (!telemetry)
            throw std::runtime_error("TelemetryService is not registered");
        if (!connection)
            throw std::runtime_error("ConnectionService is not registered");
        if (!m_env.mainRegistered())
            throw std::runtime_error("MainController is not registered");
        // Each opening connects anew, so without this a second opening would deliver every
        // completion signal twice.
        disconnect(m_paramWatch);
        m_telemetry = telemetry;
        m_paramWatch = connect(&telemetry->telemetryData(), &TelemetryData::parameterListCompleteChanged, this,
                               &MainMenuController::parametersCompleteChanged);
        // Read once: the subtitle tells how the link was when the menu opened.
        m_connectedAtOpen = connection->connectionState().isConnected();
    } catch (const std::exception &e) {
        LogUtil::d(AppTranslations::tr(QStringLiteral("dialog.main_menu.show_failed")) + QStringLiteral(": ") +
                   QString::fromUtf8(e.what()));
        return false;
    }
    m_open = true;
    emit openChanged();
    // The telemetry service may have been found just now, so the gated tiles must read their state
    // again even though the list itself sent no signal.
    emit parametersCompleteChanged();
    return true;
}

void MainMenuController::close() {
    if (!m_open)
        return;
    m_open = false;
    emit openChanged();
}

void MainMenuController::go(const QString &route) { m_env.navigate(route); }

void MainMenuController::activate(int tile) {
    // Does nothing when the menu is already closed; the tile's action runs in either case.
    close();
    switch (tile) {
        case Connection: go(QStringLiteral("/settings/connection")); break;
        case Settings: go(QStringLiteral("/settings")); break;
        case FlightData: go(QStringLiteral("/flight_records")); break;
        case Mission: go(QStringLiteral("/mission_planning")); break;
        case Parameters: go(QStringLiteral("/parameters")); break;
        case Calibration:
        case FcSettings:
            // Read again at the tap: the list may have completed since the tile was drawn.
            if (!parametersComplete()) {
                // The menu is closed by now, so this notice is all the user sees of the tap.
                UiUtil::showInfoSnackBar(AppTranslations::tr(QStringLiteral("dialog.main_menu.wait_for_params")));
                break;
            }
            go(tile == Calibration ? QStringLiteral("/fc_calibration") : QStringLiteral("/fc_settings"));
            break;
        case Rtsp:
            if (m_env.videoWindowOpen())
                UiUtil::showInfoSnackBar(AppTranslations::tr(QStringLiteral("dialog.rtsp.window_exists")));
            else
                emit rtspAddressRequested();
            break;
        default: break;
    }
}
