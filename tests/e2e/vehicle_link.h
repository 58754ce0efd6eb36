#pragma once

// One link to a simulated vehicle, as the settings tabs' end-to-end tests use it: the simulator
// started with the given options, the connection and telemetry services of the application
// connected to it over TCP, and the whole parameter list received.

#include "sim_process.h"

#include "models/telemetry_writer.h"
#include "services/connection/connection_service.h"
#include "services/telemetry/telemetry_service.h"
#include "states/connection_state.h"
#include "translations/app_translations.h"
#include "utils/storage_util.h"
#include "widgets/params/param_field.h"

#include <QTemporaryDir>

#include <memory>

namespace e2e {

class VehicleLink {
public:
    VehicleLink() {
        AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
        StorageUtil::setFilePathOverride(dir.filePath(QStringLiteral("store.ini")));
        state.onStart();
        service = std::make_unique<ConnectionService>(state, [this] { return &telemetry; });
        service->onStart();
    }
    ~VehicleLink() {
        close();
        StorageUtil::setFilePathOverride(QString());
    }

    // Starts the simulator with `options` and waits for its whole parameter list; false when the
    // simulator names no port or the list does not arrive in time.
    bool open(const QStringList &options = {}) {
        sim = std::make_unique<SimProcess>(QStringList{QStringLiteral("--tcp"), QStringLiteral("0")} + options);
        const int port = sim->waitForPort(QStringLiteral("tcp"));
        if (port <= 0)
            return false;
        service->updateTcpHost(QStringLiteral("127.0.0.1"));
        service->updateTcpPort(QString::number(port));
        service->connectTcp();
        return waitFor([&] { return telemetry.telemetryData().parameterListComplete(); }, 45000);
    }
    void close() {
        if (!service)
            return;
        service->disconnect();
        waitFor([&] { return !state.isConnected(); }, 5000);
        service.reset();
    }

    // What a settings page is made with on this link.
    ParamFieldEnv env() {
        ParamFieldEnv env;
        env.telemetry = &telemetry;
        env.isLinkUp = [this] { return state.isConnected(); };
        return env;
    }
    // The vehicle's value of a parameter as the record holds it (NaN when it has none).
    double value(const char *name) {
        const auto p = telemetry.telemetryData().parameter(QLatin1String(name));
        return p ? p->value() : std::numeric_limits<double>::quiet_NaN();
    }

    QTemporaryDir dir;
    ConnectionState state;
    TelemetryWriter writer;
    TelemetryService telemetry{writer};
    std::unique_ptr<ConnectionService> service;
    std::unique_ptr<SimProcess> sim;
};

} // namespace e2e
