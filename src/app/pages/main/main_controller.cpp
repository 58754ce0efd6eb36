/*
 * Starts the flight screen's parts in order and feeds its layout flags from the telemetry record.
 * onStart brings up the map and keep-awake, then the services, and installs the link, parameter
 * and flight-mode reactions only if the services came up. These steps share one environment,
 * completed at construction, and one telemetry pointer, which stays null until the service is
 * found. Getters that need the record test that pointer first, so the layout can read them before
 * or after the start.
 */
#include "main_controller.h"

#include "plugins/keep_awake.h"
#include "services/telemetry/telemetry_service.h"
#include "services/update/version_service.h"
#include "states/app_state.h"
#include "states/connection_state.h"
#include "translations/app_translations.h"
#include "utils/log_util.h"

#include <reactive/service_registry.h>

#include <stdexcept>

namespace {

// Fills unset members and leaves injected ones alone. The telemetry, settings and version entries
// become functions, so their lookups run when initServices calls them, while the connection state
// is looked up here and now.
MainController::Environment withDefaults(MainController::Environment env) {
    auto &registry = sv::ServiceRegistry::instance();
    if (!env.connectionState)
        env.connectionState = registry.find<ConnectionState>();
    if (!env.findTelemetry)
        env.findTelemetry = [] { return sv::ServiceRegistry::instance().find<TelemetryService>(); };
    if (!env.loadSettings)
        env.loadSettings = [] { AppState::instance().init(); };
    if (!env.registerVersionService)
        env.registerVersionService = [] {
            return sv::ServiceRegistry::instance().put(std::make_unique<VersionService>());
        };
    if (!env.keepAwake)
        env.keepAwake = &ScreenSaverKeepAwake::instance();
    // The connection state must be settled above first, so that the map and this controller watch
    // the same object unless the caller gave the map its own.
    if (!env.map.connectionState)
        env.map.connectionState = env.connectionState;
    return env;
}

} // namespace

// The environment is moved from here, so the members after m_env read m_env instead. That works
// because m_env is declared before them and members are built in declaration order.
MainController::MainController(Environment environment)
    : m_env(withDefaults(std::move(environment))), m_map(m_env.map), m_statusBar(m_env.map.appState, m_env.statusItems),
      m_openIpc([this] { toggleOpenIpcWindow(); }) {}

MainController::~MainController() = default;

SV_OBSERVABLE_SETTER(MainController, setServicesReady, m_servicesReady, bool, servicesReadyChanged)
SV_OBSERVABLE_SETTER(MainController, setMapReady, m_mapReady, bool, mapReadyChanged)
SV_OBSERVABLE_SETTER(MainController, setShowParamProgress, m_showParamProgress, bool, showParamProgressChanged)
SV_OBSERVABLE_SETTER(MainController, setShowOpenIpcWindow, m_showOpenIpcWindow, bool, showOpenIpcWindowChanged)

TelemetryData *MainController::telemetry() const { return m_telemetry ? &m_telemetry->telemetryData() : nullptr; }

void MainController::onStart() {
    if (m_started)
        return;
    // Set before any work, so a second call does nothing, even after a failed start.
    m_started = true;
    m_map.onStart();
    // Taken outside the try block: the display stays awake after a failed service start too, until
    // onClose releases it.
    m_env.keepAwake->acquire();
    try {
        initServices();
    } catch (const std::exception &e) {
        const QString text = QString::fromUtf8(e.what());
        LogUtil::e(QStringLiteral("服务初始化失败: ") + text);
        // Shown where the progress indicator was, instead of spinning for ever.
        m_initError = AppTranslations::tr(QStringLiteral("home.init_failed")).replace(QStringLiteral("{error}"), text);
        emit initErrorChanged();
        return;
    }
    initConnectionListener();
    // One silent check per start of the flight screen, not awaited.
    if (m_versionService)
        (void)m_versionService->checkForUpdates();
}

void MainController::onClose() {
    m_env.keepAwake->release();
    m_openIpc.onClose();
}

void MainController::initServices() {
    LogUtil::i(QStringLiteral("正在初始化服务..."));
    // The settings come first because the version and telemetry steps are meant to run with them
    // loaded. An exception here ends the start before either is touched.
    m_env.loadSettings();
    m_versionService = m_env.registerVersionService();
    TelemetryService *telemetry = m_env.findTelemetry();
    // A missing service takes the same path as a thrown error: onStart catches it, fills initError
    // and installs no reactions.
    if (!telemetry)
        throw std::runtime_error("TelemetryService is not registered");
    m_telemetry = telemetry;
    m_statusBar.attach(telemetry);
    m_totals.attach(&telemetry->telemetryData(), m_env.connectionState);
    TelemetryData *d = &telemetry->telemetryData();
    connect(d, &TelemetryData::paramProgressChanged, this, &MainController::paramBannerChanged);
    connect(d, &TelemetryData::parameterListCompleteChanged, this, &MainController::paramBannerChanged);
    connect(d->statusMessages().notifier(), &sv::ObservableListSignals::changed, this, [this, d] {
        if (m_hasStatusMessages.assign(!d->statusMessages().isEmpty()))
            emit hasStatusMessagesChanged();
    });
    m_hasStatusMessages.assign(!d->statusMessages().isEmpty());
    // servicesReadyChanged also announces telemetryService, telemetry and versionService, so those
    // pointers and the attached parts must be in place before the flag flips.
    setServicesReady(true);
    setMapReady(true);
    // The banner getters answered false and 0 while the record was null, so the layout must read
    // them again now.
    emit paramBannerChanged();
    LogUtil::i(QStringLiteral("所有服务初始化完成"));
}

// Needs m_telemetry set, which onStart ensures by calling this only after initServices returned.
// Each connection has this controller as its context and ends with it.
void MainController::initConnectionListener() {
    TelemetryService *telemetry = m_telemetry;
    TelemetryData *d = &telemetry->telemetryData();

    // 1. A lost link clears the record.
    if (ConnectionState *connection = m_env.connectionState) {
        connect(connection, &ConnectionState::isConnectedChanged, this, [connection, telemetry] {
            if (!connection->isConnected())
                telemetry->clearData();
        });
    }

    // 2. A completed parameter list on MAVLink: ATTITUDE at 10 Hz, then the autopilot version.
    connect(d, &TelemetryData::parameterListCompleteChanged, this, [d, telemetry] {
        // The completion flag is read again because its change signal does not say which way it
        // went; only a finished list sends the commands.
        if (!d->parameterListComplete() || !telemetry->currentProtocol().startsWith(QLatin1String("mav")))
            return;
        telemetry->sendSetMessageInvertCommand();
        telemetry->requestAutopilotVersion();
    });

    // 3. Entering AUTO: the mission is asked for unless the record already holds one.
    connect(d, &TelemetryData::flightModeChanged, this, [d, telemetry] {
        // The whole name is compared in lower case: "AUTO" and "Auto" match, a longer mode name
        // does not.
        if (d->flightMode().toLower() != QLatin1String("auto"))
            return;
        if (!d->waypoints().isEmpty()) {
            LogUtil::i(QStringLiteral("检测到AUTO模式，航点列表已存在，共%1个航点").arg(d->waypoints().size()));
            return;
        }
        telemetry->requestWaypoints();
        LogUtil::i(QStringLiteral("检测到AUTO模式，正在请求航点列表..."));
    });
}

bool MainController::paramBannerVisible() const {
    const TelemetryData *d = telemetry();
    // With progress 40, an incomplete list and the banner not closed this is true; progress 0 or a
    // complete list hides it.
    return d && m_showParamProgress && !d->parameterListComplete() && d->paramProgress() != 0;
}

int MainController::paramProgress() const {
    const TelemetryData *d = telemetry();
    return d ? d->paramProgress() : 0;
}

bool MainController::hasStatusMessages() const { return m_hasStatusMessages; }

void MainController::closeParamProgress() {
    setShowParamProgress(false);
    // paramBannerVisible depends on the flag just cleared but is announced by this signal, so the
    // flag's own signal would not hide the banner.
    emit paramBannerChanged();
}

// Also the callback given to m_openIpc, so a close from the window is a toggle that hides it while
// it is open.
void MainController::toggleOpenIpcWindow() { setShowOpenIpcWindow(!m_showOpenIpcWindow); }
