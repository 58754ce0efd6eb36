/*
 * Runs the flight screen's controller on a telemetry record and a link flag that the test sets
 * directly. The telemetry service gets a NullAdapter, so the record changes through the setters
 * here and not through a vehicle. Each controller() call closes the current controller, keeps it
 * and starts a new one on the same record and link, so state set earlier carries over.
 */
#include "main_fixture.h"

#include "support/fake_adapter.h"
#include "utils/location_util.h"
#include "support/map_tiles.h"
#include "utils/storage_util.h"

#include <QQmlEngine>

MainFixture::MainFixture(QObject *parent) : QObject(parent) {
    m_telemetry =
        std::make_unique<TelemetryService>(m_writer, [](const QString &name, TelemetryWriter &d, const LinkSender &) {
            return std::make_unique<NullAdapter>(d, name);
        });
    m_telemetry->setAdapter(QStringLiteral("mavlink"));
}

MainFixture::~MainFixture() {
    // Only the current controller is still open; those in m_previous were closed when they were
    // replaced.
    if (m_controller)
        m_controller->onClose();
}

MainController *MainFixture::controller() {
    // The previous view may still be on its way out: its controller stays alive until the end.
    if (m_controller) {
        m_controller->onClose();
        m_previous.push_back(std::move(m_controller));
    }
    testenv::mapTilesFrom(); // no tile request leaves the machine
    MainController::Environment env;
    // The environment points into this fixture. The controllers are declared after these members
    // and so are destroyed before them.
    env.connectionState = &m_connection;
    env.findTelemetry = [this] { return m_telemetry.get(); };
    env.loadSettings = [] {};
    env.keepAwake = &m_keepAwake;
    env.registerVersionService = [] { return nullptr; }; // no update check leaves the machine
    env.map.telemetry = m_telemetry.get();
    env.map.connectionState = &m_connection;
    env.map.openLocation = [] { return std::make_unique<LocationStream>(); };
    m_controller = std::make_unique<MainController>(env);
    // The unique_ptr owns the controller; without this the QML engine could collect an object
    // returned to it.
    QQmlEngine::setObjectOwnership(m_controller.get(), QQmlEngine::CppOwnership);
    m_controller->onStart();
    return m_controller.get();
}

void MainFixture::setConnected(bool connected) { m_connection.setIsConnected(connected); }

void MainFixture::setParamProgress(int progress, bool complete) {
    m_writer.setParamProgress(progress);
    m_writer.setParameterListComplete(complete);
}

void MainFixture::addStatusText(const QString &text, int severity) { m_writer.updateStatusText(text, severity); }

void MainFixture::clearRecord() { m_telemetry->clearData(); }
