/*
 * Lets tests drive connection code with no socket, serial port or radio behind it. PageHarness
 * builds a ConnectionService over its own ConnectionState and gives it factories that all end in
 * make(), which hands out a PendingTransport and keeps a guarded pointer to it. A test sets
 * answerAtOnce and nextResult before an action, or leaves the transport open and later calls
 * answer() or fail() on lastTransport(). environment() offers a settings state the same service,
 * plus port and label lookups whose futures the test can complete by hand.
 */
#pragma once

// The connection page's surroundings for tests: a ConnectionState and ConnectionService of their
// own, transports whose connect answers when the test says so, a fake Bluetooth scanner and a port
// listing the test answers. Used by the C++ tests and by the Qt Quick test's fixture.

#include "pages/settings/connection_settings_state.h"
#include "services/connection/ble_scanner.h"
#include "services/connection/connection_service.h"
#include "states/connection_state.h"
#include "utils/future_util.h"

#include <QBluetoothAddress>
#include <QBluetoothDeviceInfo>
#include <QList>
#include <QPointer>

#include <memory>

namespace pagetest {

// A transport whose connect() answers at once or stays open until answer()/fail().
class PendingTransport : public ConnectionInterface {
public:
    // `closed` may be null; otherwise the list must outlive the transport, because disconnect()
    // writes to it.
    PendingTransport(ConnectionType type, bool answerAtOnce, bool result, QList<ConnectionType> *closed = nullptr)
        : m_type(type), m_atOnce(answerAtOnce), m_result(result), m_closed(closed) {}
    ConnectionType type() const override { return m_type; }
    QFuture<bool> connect() override {
        ++connectCalls;
        // Taken before answer() runs, so the caller gets the future of this attempt whether it is
        // already finished or still open.
        QFuture<bool> f = m_connect.future();
        if (m_atOnce)
            answer(m_result);
        return f;
    }
    QFuture<void> disconnect() override {
        ++disconnectCalls;
        if (m_closed)
            *m_closed << m_type;
        setConnected(false);
        return readyDone();
    }
    QFuture<void> sendData(const QByteArray &) override { return readyDone(); }

    void answer(bool ok) {
        // The connected flag is raised before the future completes, so code waiting on the future
        // finds the link up. A false answer leaves the flag as it was.
        if (ok)
            setConnected(true);
        m_connect.complete(ok);
    }
    // Ends the attempt with a TransportError instead of a plain false, to exercise the caller's
    // error path.
    void fail(const QString &text) { m_connect.fail(TransportError(text)); }
    bool pending() const { return m_connect.pending(); }

    int connectCalls = 0;
    int disconnectCalls = 0;

private:
    ConnectionType m_type;
    bool m_atOnce;
    bool m_result;
    QList<ConnectionType> *m_closed;
    Completer<bool> m_connect;
};

class FakeScanner : public BleScanner {
public:
    bool isAdapterOn() const override { return adapterOn; }
    // Only counts the request. No device is ever reported from here; tests put devices in with
    // PageHarness::addDevice().
    void startScan(int) override { ++scans; }
    void stopScan() override {}

    bool adapterOn = true;
    int scans = 0;
};

// n becomes the last part of the address, padded to two digits: 7 gives 00:11:22:33:44:07. Keep it
// within 0 to 99, and different for each device that must be told apart.
inline QBluetoothDeviceInfo bleDevice(const QString &name, int n) {
    QBluetoothDeviceInfo d(QBluetoothAddress(QStringLiteral("00:11:22:33:44:%1").arg(n, 2, 10, QLatin1Char('0'))), name,
                           0);
    d.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    return d;
}

class PageHarness {
public:
    PageHarness() {
        state.onStart();
        // The telemetry getter answers null, so the service runs here without telemetry.
        service = std::make_unique<ConnectionService>(state, [] { return static_cast<TelemetryService *>(nullptr); });
        service->onStart();
        service->setNavigateBack([this] { ++navigatedBack; });
        auto owned = std::make_unique<FakeScanner>();
        // The raw pointer is taken before the move, since the service owns the scanner afterwards.
        // It is usable only while the service keeps that scanner.
        scanner = owned.get();
        service->setBleScanner(std::move(owned));
        service->setTransportFactory({
            [this](const QString &host, int port) {
                lastHost = host;
                lastPort = port;
                return make(ConnectionType::tcp);
            },
            [this](const QString &host, int port, UdpMode mode) {
                lastHost = host;
                lastPort = port;
                lastUdpMode = mode;
                return make(ConnectionType::udp);
            },
            [this](const QString &port, int baud) {
                // Serial shares the fields of the network kinds: port COM3 at 57600 baud is
                // recorded as lastHost "COM3" and lastPort 57600.
                lastHost = port;
                lastPort = baud;
                return make(ConnectionType::serial);
            },
        });
    }
    // Members are destroyed in reverse order, so `closed` and `transports` would go before the
    // service. Dropping the service first lets its transports still write to `closed` if they are
    // disconnected on the way out.
    ~PageHarness() { service.reset(); }

    // The answer settings are copied into the transport here, so changing answerAtOnce or
    // nextResult later affects only transports made afterwards. The caller owns the result.
    std::unique_ptr<ConnectionInterface> make(ConnectionType type) {
        auto t = std::make_unique<PendingTransport>(type, answerAtOnce, nextResult, &closed);
        transports << t.get();
        return t;
    }
    // Also null when the last transport has been deleted, because QPointer clears itself.
    PendingTransport *lastTransport() const { return transports.isEmpty() ? nullptr : transports.last().data(); }

    // The callbacks capture this harness, so it must outlive whatever uses the environment.
    ConnectionSettingsState::Environment environment() {
        return {
            [this] { return service.get(); },
            [this] {
                ++listings;
                // Each request gets a new Completer, so a second listing does not meet an already
                // finished one. With portsAtOnce off, the test completes `listing` itself.
                listing = Completer<QStringList>();
                if (portsAtOnce)
                    listing.complete(ports);
                return listing.future();
            },
            [this](const QVariantMap &arguments) {
                labelArguments = arguments;
                labelling = Completer<QMap<QString, QString>>();
                if (labelsAtOnce)
                    labelling.complete(labels);
                return labelling.future();
            },
            [this](const QBluetoothDeviceInfo &) { return make(ConnectionType::bluetooth); },
        };
    }

    // A device found by the scan, with its RSSI.
    QBluetoothDeviceInfo addDevice(const QString &name, int n, int rssi) {
        const QBluetoothDeviceInfo d = bleDevice(name, n);
        state.updateScanResult({d, rssi});
        return d;
    }

    // Puts up a link of the given kind the way the page would (answered at once).
    void raiseLink(ConnectionType type) {
        // The test's own answer settings are put back at the end, so a test that wants its next
        // connect to stay open can still raise a link first.
        const bool atOnce = answerAtOnce, result = nextResult;
        answerAtOnce = true;
        nextResult = true;
        switch (type) {
            case ConnectionType::tcp: service->connectTcp(); break;
            case ConnectionType::udp: service->connectUdp(UdpMode::server); break;
            case ConnectionType::serial: service->connectSerial(); break;
            case ConnectionType::bluetooth: {
                // Bluetooth has no entry in the transport factory, so its steps are done by hand:
                // hand over the transport, connect it, then record device and kind. The dropped
                // future is already complete, as answerAtOnce is on here.
                service->setConnection(make(ConnectionType::bluetooth));
                (void)lastTransport()->connect();
                state.setConnectedDevice(bleDevice(QStringLiteral("Bridge"), 99));
                state.setConnectionType(ConnectionType::bluetooth);
                break;
            }
            case ConnectionType::none: break;
        }
        answerAtOnce = atOnce;
        nextResult = result;
    }

    // Declared before the service, which is built on it, so it is also destroyed after it.
    ConnectionState state;
    std::unique_ptr<ConnectionService> service;
    FakeScanner *scanner = nullptr;
    QList<QPointer<PendingTransport>> transports;
    // The kind of every transport that was told to disconnect, in order (closed transports are
    // deleted soon after, so their own counters cannot be read later).
    QList<ConnectionType> closed;
    bool answerAtOnce = true;
    bool nextResult = true;
    int navigatedBack = 0;
    QString lastHost;
    int lastPort = 0;
    UdpMode lastUdpMode = UdpMode::server;

    QStringList ports;
    bool portsAtOnce = true;
    int listings = 0;
    Completer<QStringList> listing;
    QMap<QString, QString> labels;
    bool labelsAtOnce = true;
    QVariantMap labelArguments;
    Completer<QMap<QString, QString>> labelling;
};

} // namespace pagetest
