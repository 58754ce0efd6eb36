#pragma once

#include <QObject>
#include <QProcess>

#include <memory>

// The application's side of an app-level test: starts the simulated vehicle and links the
// application's own connection service (found in the service registry, as the home route put it
// there) to it over TCP. QML: `import Skyvane.Test` and the singleton AppSim.
class AppSimFixture : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~AppSimFixture() override;

    // Prepares the application's start-up (settings store, map cache) as the launcher does.
    Q_INVOKABLE bool initApplication();
    // Starts skyvane-sim with the extra arguments and links to it; false when it does not come up.
    Q_INVOKABLE bool connectSim(const QStringList &args);
    // The link is up and the vehicle's parameter list has arrived.
    Q_INVOKABLE bool vehicleReady() const;
    // A parameter as the vehicle last reported it (NaN when unknown).
    Q_INVOKABLE double parameter(const QString &name) const;
    Q_INVOKABLE bool isConnected() const;
    Q_INVOKABLE void disconnectSim();
    // An environment variable's value, or the fallback when it is not set (manual runs tune a test).
    // Map tiles of every source from this address (the loopback tile server).
    Q_INVOKABLE void useTileServer(const QString &url);
    Q_INVOKABLE QString env(const QString &name, const QString &fallback = {}) const;

private:
    std::unique_ptr<QProcess> m_sim;
};
