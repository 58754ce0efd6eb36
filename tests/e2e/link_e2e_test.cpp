#include "sim_process.h"

#include "services/connection/connection_service.h"
#include "services/connection/udp_connection.h"
#include "services/telemetry/telemetry_service.h"
#include "states/connection_state.h"
#include "support/qt_printers.h"
#include "utils/storage_util.h"

#include <QTemporaryDir>
#include <QUdpSocket>

#include "mavlink/messages.h"
#include "mavlink/serializer.h"

#include <gtest/gtest.h>

namespace {

using e2e::SimProcess;
using e2e::waitFor;

constexpr int kExpectedParameters = 1285;

class LinkEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        StorageUtil::setFilePathOverride(dir.filePath(QStringLiteral("store.ini")));
        state.onStart();
        service = std::make_unique<ConnectionService>(state, [this] { return &telemetry; });
        service->onStart();
    }
    void TearDown() override {
        service.reset();
        StorageUtil::setFilePathOverride(QString());
    }

    // Detection, the live record and the whole parameter list.
    void expectLiveVehicle() {
        TelemetryData &data = telemetry.telemetryData();
        ASSERT_TRUE(waitFor([&] { return state.isConnected(); }, 10000));
        ASSERT_TRUE(waitFor([&] { return telemetry.currentProtocol() == QLatin1String("mavlink"); }, 15000));
        ASSERT_TRUE(waitFor([&] { return data.parameters().size() >= kExpectedParameters; }, 30000))
            << "parameters: " << data.parameters().size();
        EXPECT_TRUE(data.parameterListComplete());
        // The list streams faster than the vehicle's once-a-second status: wait for the first one
        // after detection rather than take whatever the record held when the list completed.
        EXPECT_TRUE(waitFor([&] { return data.position().isValid() && data.position().latitude() != 0; }, 5000));
        EXPECT_TRUE(waitFor([&] { return data.batteryVoltage() > 0.0 && data.satelliteCount() > 3; }, 5000));
        EXPECT_GT(data.batteryVoltage(), 0.0);
        EXPECT_NE(data.roll(), 0.0);
        EXPECT_FALSE(data.flightMode().isEmpty());
        EXPECT_GT(data.satelliteCount(), 3);
    }

    QTemporaryDir dir;
    ConnectionState state;
    TelemetryService telemetry;
    std::unique_ptr<ConnectionService> service;
};

TEST_F(LinkEndToEnd, TcpLinkToTheSimulatedVehicle) {
    SimProcess sim({QStringLiteral("--tcp"), QStringLiteral("0")});
    const int port = sim.waitForPort(QStringLiteral("tcp"));
    ASSERT_GT(port, 0);
    service->updateTcpHost(QStringLiteral("127.0.0.1"));
    service->updateTcpPort(QString::number(port));
    service->connectTcp();
    expectLiveVehicle();
    EXPECT_EQ(state.connectionType(), ConnectionType::tcp);
    service->disconnect();
    EXPECT_TRUE(waitFor([&] { return !state.isConnected(); }, 5000));
}

TEST_F(LinkEndToEnd, UdpClientModeLinkToTheSimulatedVehicle) {
    SimProcess sim({QStringLiteral("--udp"), QStringLiteral("0")});
    const int port = sim.waitForPort(QStringLiteral("udp"));
    ASSERT_GT(port, 0);
    // Client mode: an ephemeral local port; the vehicle answers whoever wrote to it last (the
    // detection race's MSP poll is the first thing we send).
    service->updateUdpHost(QStringLiteral("127.0.0.1"));
    service->updateUdpPort(QString::number(port));
    service->connectUdp(UdpMode::client);
    expectLiveVehicle();
    EXPECT_EQ(state.connectionType(), ConnectionType::udp);
    service->disconnect();
    EXPECT_TRUE(waitFor([&] { return !state.isConnected(); }, 5000));
}

TEST_F(LinkEndToEnd, UdpServerModeAnswersThePortTheVehicleSendsFrom) {
    // The vehicle's UDP client sends from a port of its own to ours and listens on its port only;
    // replies to our own port would never reach it, and the parameter list would never come.
    QUdpSocket probe;
    ASSERT_TRUE(probe.bind(QHostAddress::LocalHost, 0));
    const quint16 ourPort = probe.localPort();
    probe.close();
    service->updateUdpHost(QStringLiteral("127.0.0.1"));
    service->updateUdpPort(QString::number(ourPort));
    service->connectUdp(UdpMode::server);
    ASSERT_TRUE(waitFor([&] { return state.isConnected(); }, 5000));
    SimProcess sim(
        {QStringLiteral("--udp"), QStringLiteral("0"), QStringLiteral("--udp-peer"), QString::number(ourPort)});
    const int vehiclePort = sim.waitForPort(QStringLiteral("udp"));
    ASSERT_GT(vehiclePort, 0);
    expectLiveVehicle();
    auto *udp = qobject_cast<UdpConnection *>(service->currentConnection());
    ASSERT_NE(udp, nullptr);
    EXPECT_EQ(udp->replyPort(), vehiclePort);

    // A stranger on another address: its frames reach neither the record nor the reply address.
    QUdpSocket stranger;
    if (!stranger.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0))
        GTEST_SKIP() << "no second loopback address";
    mavlink::Statustext text;
    const char injected[] = "STRANGER";
    std::copy(std::begin(injected), std::end(injected), text.text.begin());
    text.severity = 2;
    const auto frame = mavlink::encodeV2(text, {0, 1, 1});
    for (int i = 0; i < 5; ++i)
        stranger.writeDatagram(reinterpret_cast<const char *>(frame.bytes.data()), qint64(frame.size),
                               QHostAddress::LocalHost, ourPort);
    waitFor([] { return false; }, 300);
    EXPECT_NE(telemetry.telemetryData().statusText(), QStringLiteral("STRANGER"));
    EXPECT_EQ(udp->replyPort(), vehiclePort);
    EXPECT_EQ(udp->replyAddress(), QHostAddress(QHostAddress::LocalHost));
    service->disconnect();
}

} // namespace
