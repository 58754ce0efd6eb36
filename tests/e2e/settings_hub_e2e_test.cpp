/*
 * Checks the link summary of the settings page against a real link to the simulated vehicle, first
 * over TCP and then over UDP. The connection service drives the shared connection state, and the
 * settings controller, which is given only that state, turns it into a connected flag, a badge and
 * an address. Each step therefore acts on the service and then waits, with the event loop turning,
 * for the controller to follow.
 */
#include "sim_process.h"

#include "pages/settings/settings_controller.h"
#include "services/connection/connection_service.h"
#include "services/telemetry/telemetry_service.h"
#include "states/connection_state.h"
#include "support/qt_printers.h"
#include "translations/app_translations.h"
#include "utils/storage_util.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using e2e::SimProcess;
using e2e::waitFor;

// The hub's link summary while the application's services are linked to the simulated vehicle.
class SettingsHubEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        StorageUtil::setFilePathOverride(dir.filePath(QStringLiteral("store.ini")));
        AppTranslations::instance().setLocale(QLocale(QStringLiteral("en_US")));
        state.onStart();
        service = std::make_unique<ConnectionService>(state, [this] { return &telemetry; });
        service->onStart();
        // The hub gets no reference to the service, so whatever it shows has come through the
        // state.
        hub = std::make_unique<SettingsController>(&state);
    }
    // The hub is released before the service, so it does not watch the link being torn down.
    void TearDown() override {
        hub.reset();
        service.reset();
        StorageUtil::setFilePathOverride(QString());
    }

    QTemporaryDir dir;
    ConnectionState state;
    TelemetryService telemetry;
    std::unique_ptr<ConnectionService> service;
    std::unique_ptr<SettingsController> hub;
};

TEST_F(SettingsHubEndToEnd, SummariesOfTcpAndUdpLinks) {
    EXPECT_FALSE(hub->linkConnected());
    {
        // The inner block ends the TCP simulator before the UDP one is started.
        SimProcess sim({QStringLiteral("--tcp"), QStringLiteral("0")});
        const int port = sim.waitForPort(QStringLiteral("tcp"));
        ASSERT_GT(port, 0);
        service->updateTcpHost(QStringLiteral("127.0.0.1"));
        service->updateTcpPort(QString::number(port));
        service->connectTcp();
        ASSERT_TRUE(waitFor([&] { return hub->linkConnected(); }, 10000));
        EXPECT_EQ(hub->linkBadge(), QStringLiteral("TCP Connected"));
        // The port was chosen by the simulator, so the expected text is built from it.
        EXPECT_EQ(hub->linkDetail(), QStringLiteral("127.0.0.1:") + QString::number(port));
        service->disconnect();
        // Both links share one hub, so the first summary has to be cleared before the second link
        // is judged.
        ASSERT_TRUE(waitFor([&] { return !hub->linkConnected(); }, 5000));
        EXPECT_TRUE(hub->linkBadge().isEmpty());
    }
    SimProcess sim({QStringLiteral("--udp"), QStringLiteral("0")});
    const int port = sim.waitForPort(QStringLiteral("udp"));
    ASSERT_GT(port, 0);
    service->updateUdpHost(QStringLiteral("127.0.0.1"));
    service->updateUdpPort(QString::number(port));
    service->connectUdp(UdpMode::client);
    ASSERT_TRUE(waitFor([&] { return hub->linkConnected(); }, 10000));
    // The vehicle answers: the link carries its telemetry while the hub names it.
    EXPECT_TRUE(waitFor([&] { return telemetry.currentProtocol() == QLatin1String("mavlink"); }, 15000));
    EXPECT_EQ(hub->linkBadge(), QStringLiteral("UDP Connected"));
    EXPECT_EQ(hub->linkDetail(), QStringLiteral("127.0.0.1:") + QString::number(port));
    service->disconnect();
    EXPECT_TRUE(waitFor([&] { return !hub->linkConnected(); }, 5000));
}

} // namespace
