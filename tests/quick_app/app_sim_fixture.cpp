/*
 * Runs the simulator as a child process and points the application's registered ConnectionService
 * at the port it opened. connectSim first drops any earlier link and process, then waits for the
 * simulator's port line and issues the connect; callers poll vehicleReady for the rest. Services
 * are looked up on each call, so the queries also answer before the registry has been filled.
 */
#include "app_sim_fixture.h"

#include "services/connection/connection_service.h"
#include "services/telemetry/telemetry_service.h"
#include "startup/app_startup.h"
#include "support/map_tiles.h"
#include "states/connection_state.h"

#include <reactive/service_registry.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <limits>

AppSimFixture::~AppSimFixture() { disconnectSim(); }

bool AppSimFixture::initApplication() {
    testenv::mapTilesFrom(); // no tile request leaves the machine
    return AppStartup::initBasicServices(AppStartup::platformSteps());
}

bool AppSimFixture::connectSim(const QStringList &args) {
    disconnectSim();
    auto *connection = sv::ServiceRegistry::instance().find<ConnectionService>();
    if (!connection)
        return false;
    m_sim = std::make_unique<QProcess>();
    m_sim->setProgram(QStringLiteral(SKYVANE_SIM_EXE));
    m_sim->setArguments(QStringList{QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--quit-after"),
                                    QStringLiteral("240000")} +
                        args);
    m_sim->start();
    // Port 0 lets the system choose a free port, so the number is known only from the simulator's
    // own output; the group captures it.
    const QRegularExpression line(QStringLiteral("skyvane-sim tcp 127\\.0\\.0\\.1:(\\d+)"));
    QByteArray out;
    QElapsedTimer t;
    t.start();
    QRegularExpressionMatch m;
    // Output is gathered across reads because the line may arrive in pieces. The wait ends at the
    // match or after about 10 s.
    while (!(m = line.match(QString::fromUtf8(out))).hasMatch() && t.elapsed() < 10000) {
        m_sim->waitForReadyRead(50);
        out += m_sim->readAllStandardOutput();
    }
    if (!m.hasMatch())
        return false;
    connection->updateTcpHost(QStringLiteral("127.0.0.1"));
    connection->updateTcpPort(m.captured(1));
    connection->connectTcp();
    // True says that a connect was issued, not that the link is up.
    return true;
}

bool AppSimFixture::vehicleReady() const {
    auto *telemetry = sv::ServiceRegistry::instance().find<TelemetryService>();
    return isConnected() && telemetry && telemetry->telemetryData().parameterListComplete();
}

bool AppSimFixture::isConnected() const {
    auto *state = sv::ServiceRegistry::instance().find<ConnectionState>();
    return state && state->isConnected();
}

double AppSimFixture::parameter(const QString &name) const {
    auto *telemetry = sv::ServiceRegistry::instance().find<TelemetryService>();
    if (!telemetry)
        return std::numeric_limits<double>::quiet_NaN();
    const auto p = telemetry->telemetryData().parameter(name);
    return p ? p->value() : std::numeric_limits<double>::quiet_NaN();
}

void AppSimFixture::disconnectSim() {
    // The link goes down before the process is killed. Events are pumped meanwhile, for at most
    // about 5 s, so that queued work can bring the state to disconnected.
    if (auto *connection = sv::ServiceRegistry::instance().find<ConnectionService>(); connection && isConnected()) {
        connection->disconnect();
        QElapsedTimer t;
        t.start();
        while (isConnected() && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    if (m_sim) {
        m_sim->kill();
        m_sim->waitForFinished(3000);
        m_sim.reset();
    }
}

QString AppSimFixture::env(const QString &name, const QString &fallback) const {
    return qEnvironmentVariable(name.toUtf8().constData(), fallback);
}

void AppSimFixture::useTileServer(const QString &url) { testenv::mapTilesFrom(url); }
