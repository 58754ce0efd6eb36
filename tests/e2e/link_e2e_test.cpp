#include "services/connection/connection_service.h"
#include "services/telemetry/telemetry_service.h"
#include "states/connection_state.h"
#include "support/qt_printers.h"
#include "utils/storage_util.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr int kExpectedParameters = 1200;

bool waitFor(const std::function<bool()> &done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// The simulator as a separate process; its first output line names the port it listens on.
class SimProcess {
public:
    explicit SimProcess(const QStringList &args) {
        m_process.setProgram(QStringLiteral(SKYVANE_SIM_EXE));
        m_process.setArguments(args + QStringList{QStringLiteral("--quit-after"), QStringLiteral("120000")});
        m_process.start();
    }
    ~SimProcess() {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
    int waitForPort(const QString &kind) {
        const QRegularExpression line(QStringLiteral("skyvane-sim %1 127\\.0\\.0\\.1:(\\d+)").arg(kind));
        QByteArray out;
        waitFor([&] {
            out += m_process.readAllStandardOutput();
            return line.match(QString::fromUtf8(out)).hasMatch();
        }, 10000);
        const auto m = line.match(QString::fromUtf8(out));
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    }

private:
    QProcess m_process;
};

class LinkEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        StorageUtil::setFilePathOverride(dir.filePath(QStringLiteral("store.ini")));
        state.onStart();
        service = std::make_unique<ConnectionService>(state, [this] { return &telemetry; });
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
        EXPECT_TRUE(waitFor([&] { return data.position().isValid() && data.position().latitude() != 0; }, 5000));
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

} // namespace
