/*
 * Drives the connection service with fake transports and checks what it does to the connection
 * state, the stored settings, the toasts and the telemetry service. A connect call goes through a
 * transport factory, the transport's answer is handled in the event loop, and the outcome then
 * shows in the state, so the tests call settle() before looking. Outgoing frames take the opposite
 * way, from a command sender through the telemetry service's link sender to the current transport.
 * Bluetooth scans are run on a manual clock with a fake scanner.
 */
#include "support/fake_adapter.h"
#include "support/fake_transport.h"

#include "services/connection/ble_scanner.h"
#include "services/connection/connection_service.h"
#include "services/telemetry/protocol/mavlink_command_sender.h"
#include "services/telemetry/telemetry_service.h"
#include "states/connection_state.h"
#include "utils/storage_util.h"
#include "utils/ui_util.h"
#include "translations/app_translations.h"
#include "support/qt_printers.h"
#include "support/ui_recorder.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Opening goes through several queued steps, and a step may post the next one, so the loop is run
// more than once.
void settle() {
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

class ConnectionServiceTest : public ::testing::Test {
protected:
    // The order matters. The storage path is redirected before onStart() loads the parameters, so
    // the tests neither read nor change the user's own settings. The locale is fixed because
    // toasts are compared by their English text.
    void SetUp() override {
        StorageUtil::setFilePathOverride(dir.filePath(QStringLiteral("store.ini")));
        AppTranslations::instance().setLocale(QLocale(QStringLiteral("en_US")));
        state.onStart();
        telemetry = std::make_unique<TelemetryService>(
            writer, [this](const QString &name, TelemetryWriter &d, const LinkSender &) {
                // Counts the adapters the telemetry service asks for, which is how a test can tell
                // how often detection was started.
                ++adaptersCreated;
                return std::make_unique<NullAdapter>(d, name);
            });
        service = std::make_unique<ConnectionService>(state, [this] { return telemetry.get(); });
        service->onStart();
        service->setNavigateBack([this] { ++navigatedBack; });
        // The factories come in the order TCP, UDP, serial. They read nextResult and throwNext
        // when a connect call runs them, so a test sets these flags before connecting. Only the
        // serial factory looks at throwNext.
        service->setTransportFactory({
            [this](const QString &host, int port) {
                lastHost = host;
                lastPort = port;
                auto t = std::make_unique<FakeTransport>(ConnectionType::tcp, nextResult);
                last = t.get();
                return t;
            },
            [this](const QString &host, int port, UdpMode) {
                lastHost = host;
                lastPort = port;
                auto t = std::make_unique<FakeTransport>(ConnectionType::udp, nextResult);
                last = t.get();
                return t;
            },
            [this](const QString &, int) {
                auto t = std::make_unique<FakeTransport>(ConnectionType::serial, nextResult);
                if (throwNext)
                    t->throwOnConnect();
                last = t.get();
                return t;
            },
        });
    }
    void TearDown() override {
        // Destroyed while the state and the telemetry service it refers to still exist. The path
        // override is lifted only after that, so anything the service does on its way out still
        // goes to the temporary store.
        service.reset();
        StorageUtil::setFilePathOverride(QString());
    }

    QTemporaryDir dir;
    QObject ctx;
    ConnectionState state;
    // The one writer of the service's record: the test plays the vehicle through it.
    TelemetryWriter writer;
    std::unique_ptr<TelemetryService> telemetry;
    std::unique_ptr<ConnectionService> service;
    // Points at the transport made last, which the service owns. It can dangle once that transport
    // has been dropped or replaced.
    FakeTransport *last = nullptr;
    bool nextResult = true;
    bool throwNext = false;
    int navigatedBack = 0;
    int adaptersCreated = 0;
    QString lastHost;
    int lastPort = 0;
    testsupport::UiRecorder ui;
};

TEST_F(ConnectionServiceTest, StoredParametersLoadWithDefaultsAndAreWrittenOnlyOnChange) {
    EXPECT_EQ(state.tcpHost(), QStringLiteral("192.168.1.1"));
    EXPECT_EQ(state.udpPort(), QStringLiteral("14550"));
    EXPECT_EQ(state.serialPort(), QString());
    EXPECT_EQ(state.serialBaudRate(), 115200);
    // Showing a default does not store it; the key appears only when a different value is set.
    EXPECT_FALSE(StorageUtil::containsKey(QStringLiteral("connection_tcp_host")));
    service->updateTcpHost(QStringLiteral("192.168.1.1")); // same value: nothing written
    EXPECT_FALSE(StorageUtil::containsKey(QStringLiteral("connection_tcp_host")));
    service->updateTcpHost(QStringLiteral("10.0.0.2"));
    service->updateSerialBaudRate(57600);
    EXPECT_EQ(StorageUtil::getString(QStringLiteral("connection_tcp_host")), QStringLiteral("10.0.0.2"));
    EXPECT_EQ(StorageUtil::getInt(QStringLiteral("connection_serial_baudrate")), 57600);
}

TEST_F(ConnectionServiceTest, SuccessfulConnectShowsTheTypeClosesThePageAndStartsDetectionOnce) {
    service->updateTcpHost(QStringLiteral("127.0.0.1"));
    service->updateTcpPort(QStringLiteral("5760"));
    std::vector<std::pair<ConnectionType, bool>> seen;
    // Takes the type and the connected flag together at the moment of the signal, because after
    // settle() the intermediate state is gone.
    QObject::connect(&state, &ConnectionState::connectionTypeChanged, &ctx,
                     [&] { seen.emplace_back(state.connectionType(), state.isConnected()); });
    service->connectTcp();
    settle();
    EXPECT_EQ(lastHost, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(lastPort, 5760);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), std::make_pair(ConnectionType::tcp, false)); // typed while still opening
    EXPECT_TRUE(state.isConnected());
    EXPECT_EQ(state.connectionType(), ConnectionType::tcp);
    EXPECT_FALSE(state.isConnecting());
    EXPECT_EQ(navigatedBack, 1);
    EXPECT_TRUE(telemetry->isDetecting());
    // One detection creates three adapters, so a second start would bring the count to six.
    EXPECT_EQ(adaptersCreated, 3); // one race
    EXPECT_TRUE(ui.toasts.isEmpty());
}

TEST_F(ConnectionServiceTest, BadPortsFailWithTheToastAndNoLink) {
    // Two texts that are not numbers, one port above 65535 and zero.
    for (const char *port : {"abc", "", "70000", "0"}) {
        ui.toasts.clear();
        last = nullptr;
        service->updateTcpPort(QLatin1String(port));
        service->connectTcp();
        settle();
        // The factory was not even called: the port is refused before a transport is made.
        EXPECT_EQ(last, nullptr) << port;
        EXPECT_EQ(service->currentConnection(), nullptr) << port;
        EXPECT_EQ(state.connectionType(), ConnectionType::none) << port;
        EXPECT_FALSE(state.isConnecting()) << port;
        ASSERT_EQ(ui.toasts.size(), 1) << port;
        EXPECT_TRUE(ui.lines().first().startsWith(QStringLiteral("error: "))) << port;
    }
    EXPECT_EQ(navigatedBack, 0);
}

TEST_F(ConnectionServiceTest, FailedAndThrowingOpensUseTheirOwnToasts) {
    nextResult = false;
    service->updateSerialPort(QStringLiteral("/dev/ttyUSB0"));
    service->connectSerial();
    settle();
    // A transport that answers false and one that throws are told apart only by the toast; both
    // leave no current connection and end the connecting state.
    throwNext = true;
    service->connectSerial();
    settle();
    EXPECT_EQ(ui.lines(),
              (QStringList{"error: Failed to connect to serial port", "error: Error connecting to serial port"}));
    EXPECT_EQ(service->currentConnection(), nullptr);
    EXPECT_FALSE(state.isConnecting());
}

TEST_F(ConnectionServiceTest, PeerCloseClearsTheStateWithoutDisconnectAndAReplacedTransportIsDeaf) {
    service->connectTcp();
    settle();
    // Kept separately, because last moves on to the UDP transport further down.
    FakeTransport *first = last;
    ASSERT_TRUE(state.isConnected());
    first->peerClose();
    EXPECT_FALSE(state.isConnected());
    EXPECT_EQ(state.connectionType(), ConnectionType::none);
    // The peer has already closed the link, so the service clears its state without calling
    // disconnect on the transport.
    EXPECT_EQ(first->disconnectCalls, 0);

    // A second link replaces the dead one; the old transport can no longer touch the state.
    QPointer<FakeTransport> old(first);
    service->connectUdp(UdpMode::client);
    settle();
    ASSERT_TRUE(state.isConnected());
    if (old)
        old->raiseLink(), old->peerClose();
    EXPECT_TRUE(state.isConnected());
    EXPECT_EQ(state.connectionType(), ConnectionType::udp);
}

TEST_F(ConnectionServiceTest, DisconnectResetsTheStateAndOutgoingFramesFollowTheCurrentTransport) {
    service->connectTcp();
    settle();
    // Built once and used again after the disconnect: the sender looks up the current transport
    // for each frame and is not tied to the one it started with.
    const MavlinkCommandSender commands(telemetry->linkSender());
    EXPECT_TRUE(telemetry->linkSender().isConnected());
    commands.requestMissionList();
    ASSERT_EQ(last->sent.size(), 1);
    // 0xFD is the start byte of a MAVLink 2 frame. The cast is needed because a plain char may be
    // signed and would then compare as a negative number.
    EXPECT_EQ(static_cast<uint8_t>(last->sent.first().at(0)), 0xFD);
    service->disconnect();
    settle();
    EXPECT_EQ(service->currentConnection(), nullptr);
    EXPECT_FALSE(state.isConnected());
    EXPECT_EQ(state.connectionType(), ConnectionType::none);
    EXPECT_FALSE(state.isConnecting());
    EXPECT_FALSE(telemetry->linkSender().isConnected());
    // Nothing is read through last here, since the transport it points at may already be
    // destroyed.
    commands.requestMissionList(); // no transport: dropped silently
}

TEST_F(ConnectionServiceTest, EachServiceSendsThroughItsOwnTransportOnly) {
    // A second link in the same process, with its own telemetry service.
    ConnectionState otherState;
    otherState.setTcpHost(QStringLiteral("127.0.0.1"));
    otherState.setTcpPort(QStringLiteral("5761"));
    TelemetryService otherTelemetry([](const QString &name, TelemetryWriter &d, const LinkSender &) {
        return std::make_unique<NullAdapter>(d, name);
    });
    auto other = std::make_unique<ConnectionService>(otherState, [&] { return &otherTelemetry; });
    FakeTransport *otherTransport = nullptr;
    // Only the TCP factory is filled in, so this service must not be asked for a UDP or serial
    // link.
    other->setTransportFactory({[&](const QString &, int) {
                                    auto t = std::make_unique<FakeTransport>(ConnectionType::tcp, true);
                                    otherTransport = t.get();
                                    return t;
                                },
                                {},
                                {}});
    service->connectTcp();
    other->connectTcp();
    settle();
    ASSERT_NE(otherTransport, nullptr);
    ASSERT_NE(last, otherTransport);

    MavlinkCommandSender(telemetry->linkSender()).setArmed(true);
    // Two frames here against one on the other link, so frames that went to the wrong transport
    // would show in the counts.
    MavlinkCommandSender(otherTelemetry.linkSender()).setArmed(false);
    MavlinkCommandSender(otherTelemetry.linkSender()).setArmed(false);
    EXPECT_EQ(last->sent.size(), 1);
    EXPECT_EQ(otherTransport->sent.size(), 2);

    // A sender outliving its service drops what it is given.
    const LinkSender orphan = otherTelemetry.linkSender();
    other.reset();
    EXPECT_FALSE(orphan.isConnected());
    // The frame is dropped but send() still returns true, so the return value does not tell a
    // caller that the frame went out.
    EXPECT_TRUE(orphan.send(QByteArray("x")));
    EXPECT_EQ(last->sent.size(), 1);
}

TEST_F(ConnectionServiceTest, ScanResultsReplaceInPlaceAndSkipNamelessDevices) {
    QBluetoothDeviceInfo a(QBluetoothAddress(QStringLiteral("11:22:33:44:55:66")), QStringLiteral("FC-A"), 0);
    QBluetoothDeviceInfo nameless(QBluetoothAddress(QStringLiteral("11:22:33:44:55:77")), QString(), 0);
    state.updateScanResult({a, -60});
    state.updateScanResult({nameless, -70});
    // The same address again updates the entry at its old position, so the list keeps its order
    // and its size while the signal changes from -60 to -40.
    state.updateScanResult({a, -40});
    EXPECT_EQ(state.scanResults().size(), 2);
    EXPECT_EQ(state.scanResults().at(0).rssi, -40);
    // The nameless device stays in the raw results but is left out of the list of devices.
    EXPECT_EQ(state.devices().size(), 1);
    EXPECT_EQ(state.getDeviceRssi(a), -40);
    // -100 is the answer for a device without a scan result, and also for a known one once the
    // results are cleared.
    EXPECT_EQ(state.getDeviceRssi(QStringLiteral("never seen")), -100);
    state.reset();
    EXPECT_EQ(state.scanResults().size(), 2); // reset leaves the scan lists alone
    state.clearScanResults();
    EXPECT_EQ(state.getDeviceRssi(a), -100);
}

} // namespace

#include <reactive/scheduler.h>

namespace {

// Records how it is called and sends results or an error on request. It does not end a scan by
// itself, so the end seen in the tests comes from the service's own timer.
class FakeScanner : public BleScanner {
public:
    bool isAdapterOn() const override { return on; }
    void startScan(int timeoutMs) override {
        ++scans;
        lastTimeout = timeoutMs;
    }
    void stopScan() override { ++stops; }
    void deliver(const QList<QBluetoothDeviceInfo> &devices) { emit resultsChanged(devices); }
    void failScan(const QString &e) { emit scanFailed(e); }
    bool on = true;
    int scans = 0, stops = 0, lastTimeout = 0;
};

TEST_F(ConnectionServiceTest, BluetoothScanRunsFourSecondsWithOneResultListener) {
    // Has to be in place before the first scan, so that the service's timer runs on it.
    sv::ScopedManualClock clock;
    auto owned = std::make_unique<FakeScanner>();
    // Fetched before ownership moves to the service, since the test still has to drive the scanner
    // afterwards.
    FakeScanner *scanner = owned.get();
    service->setBleScanner(std::move(owned));
    int updates = 0;
    QObject::connect(&state, &ConnectionState::scanResultsChanged, &ctx, [&] { ++updates; });

    for (int round = 0; round < 2; ++round) {
        service->startBluetoothScan();
        EXPECT_TRUE(state.isScanning());
        EXPECT_EQ(scanner->lastTimeout, 4000);
        // Reset after the scan has started, so changes caused by the start are not counted as
        // results.
        updates = 0;
        QBluetoothDeviceInfo fc(QBluetoothAddress(QStringLiteral("11:22:33:44:55:66")), QStringLiteral("FC"), 0);
        // The same device and signal are delivered in both rounds, so the count of changes must be
        // one each time.
        fc.setRssi(-55);
        scanner->deliver({fc});
        EXPECT_EQ(updates, 1) << "round " << round; // one listener, however many scans ran
        // Stops one millisecond short of the 4000, where the scan must still be running; the next
        // step ends it.
        clock.clock.advance(3999);
        EXPECT_TRUE(state.isScanning());
        clock.clock.advance(1);
        EXPECT_FALSE(state.isScanning());
    }
    // One stop for each of the two rounds, issued when the time is up.
    EXPECT_EQ(scanner->stops, 2);
    EXPECT_EQ(state.getDeviceRssi(QStringLiteral("11:22:33:44:55:66")), -55);

    service->startBluetoothScan();
    scanner->failScan(QStringLiteral("adapter gone"));
    // Lets the failed scan's time run out as well, so the last toast is still the failure after
    // the timer has had its turn.
    clock.clock.advance(4000);
    EXPECT_EQ(ui.lines().last(), QStringLiteral("error: Bluetooth Scan Failed"));

    scanner->on = false;
    service->startBluetoothScan();
    EXPECT_FALSE(state.isScanning());
    EXPECT_EQ(ui.lines().last(), QStringLiteral("error: Please turn on Bluetooth"));
    // Two rounds and the failed scan make three. With the adapter off, the service shows its toast
    // without calling the scanner.
    EXPECT_EQ(scanner->scans, 3);
}

} // namespace
