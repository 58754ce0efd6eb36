/*
 * Owns the current transport and keeps ConnectionState in step with it. The connect methods all
 * run through connectWith, which closes a live link, builds a transport from the state's settings,
 * installs it with setConnection and then opens it. Inbound bytes go from the transport to the
 * telemetry service, whose outgoing frames come back through linkSender. A Bluetooth scan is a
 * separate path that fills the state's scan results for a fixed time. Failures end in a message to
 * the user, and the returned futures then finish normally.
 */
#include "connection_service.h"

#include "services/connection/serial_connection.h"
#include "services/connection/tcp_connection.h"
#include "services/telemetry/telemetry_service.h"
#include "states/connection_state.h"
#include "translations/app_translations.h"
#include "utils/future_util.h"
#include "utils/log_util.h"
#include "utils/ui_util.h"

#include <reactive/scheduler.h>
#include <reactive/service_registry.h>

#include <stdexcept>

namespace {

// A port as typed on the connection page: a decimal number of a real port. Text that is no number,
// or a number outside 1..65535 (which a socket would silently wrap), fails the attempt.
int parsePort(const QString &text) {
    // " 8080 " is trimmed and gives 8080; "0", "70000" and "abc" throw. connectWith catches the
    // exception and shows its error message.
    bool ok = false;
    const int port = text.trimmed().toInt(&ok, 10);
    if (!ok || port < 1 || port > 65535)
        throw std::invalid_argument(("invalid port: " + text).toStdString());
    return port;
}

ConnectionService::TransportFactory defaultFactory() {
    return {
        [](const QString &host, int port) { return std::make_unique<TcpConnection>(host, port); },
        [](const QString &host, int port, UdpMode mode) { return std::make_unique<UdpConnection>(host, port, mode); },
        [](const QString &port, int baud) { return std::make_unique<SerialConnection>(port, baud); },
    };
}

} // namespace

ConnectionService::ConnectionService(ConnectionState &state, TelemetryLookup telemetry)
    : m_state(state), m_telemetryLookup(std::move(telemetry)), m_factory(defaultFactory()) {
    // The default asks the registry at each lookup rather than here, so the telemetry service may
    // be registered later than this one.
    if (!m_telemetryLookup)
        m_telemetryLookup = [] { return sv::ServiceRegistry::instance().find<TelemetryService>(); };
}

ConnectionService::~ConnectionService() {
    if (m_current) {
        // Listeners go first, so nothing the transport emits while it is destroyed reaches this
        // object. The delete is done here because QObject would delete its children only after
        // this class's members are gone.
        QObject::disconnect(m_current, nullptr, this, nullptr);
        delete m_current.data();
    }
}

ConnectionService *ConnectionService::to() { return sv::ServiceRegistry::instance().find<ConnectionService>(); }

TelemetryService *ConnectionService::telemetry() {
    // A successful lookup is kept and the sender installed along with it; a lookup that finds
    // nothing is repeated at the next call.
    if (!m_telemetry) {
        m_telemetry = m_telemetryLookup();
        // The telemetry service's adapters send through this link from now on.
        if (m_telemetry)
            m_telemetry->setLinkSender(linkSender());
    }
    return m_telemetry;
}

void ConnectionService::onStart() { telemetry(); }

LinkSender ConnectionService::linkSender() {
    // The sender outlives neither this service nor its transport: it asks for both on every frame.
    QPointer<ConnectionService> self(this);
    return LinkSender(
        [self](const QByteArray &frame, QString &) {
            if (self)
                self->sendFrame(frame);
            // True even when no transport took the frame; whether the link is up is answered by
            // the second function.
            return true;
        },
        [self] { return self && self->m_current && self->m_current->isConnected(); });
}

void ConnectionService::sendFrame(const QByteArray &frame) {
    if (m_current)
        m_current->sendData(frame);
}

void ConnectionService::setConnection(std::unique_ptr<ConnectionInterface> transport) {
    if (ConnectionInterface *old = m_current.data()) {
        // The old transport's listeners end here: it can never flip the state of the new link.
        QObject::disconnect(old, nullptr, this, nullptr);
        old->setOnDataReceived({});
        // The old transport closes on its own time and is deleted only once its disconnect has
        // finished. It serves as its own context, so the new link need not wait for it.
        whenFinished(old->disconnect(), old, [old](const QFuture<void> &) { old->deleteLater(); });
    }
    m_current = nullptr;
    // A null transport means no link: the state is cleared here, since the old transport's signals
    // were cut off above.
    if (!transport) {
        m_state.setIsConnected(false);
        m_state.setConnectionType(ConnectionType::none);
        m_state.setConnectedDevice(std::nullopt);
        return;
    }
    telemetry(); // hands the telemetry service this link before anything arrives on it
    ConnectionInterface *raw = transport.release();
    // From here the service owns the transport as its QObject parent; m_current only points to it.
    raw->setParent(this);
    m_current = raw;
    raw->setOnDataReceived([this](const QByteArray &bytes) {
        if (TelemetryService *t = telemetry())
            t->handleRawData(bytes);
    });
    connect(raw, &ConnectionInterface::isConnectedChanged, this, [this](bool connected) {
        m_state.setIsConnected(connected);
        if (connected) {
            // Runs each time the link comes up, so a new peer's protocol is detected afresh.
            if (TelemetryService *t = telemetry())
                t->startProtocolDetection();
        } else {
            // The link went down by itself: the state is cleared, but the transport object stays
            // in m_current until it is replaced or disconnected.
            m_state.setConnectionType(ConnectionType::none);
            m_state.setConnectedDevice(std::nullopt);
        }
    });
    m_state.setConnectionType(raw->type());
}

QFuture<void> ConnectionService::connectWith(ConnectionType type,
                                             const std::function<std::unique_ptr<ConnectionInterface>()> &make,
                                             const QString &failedKey, const QString &errorKey) {
    Completer<void> done;
    m_state.setIsConnecting(true);
    // Common end of a failed attempt: the transport is removed, the user told and the future
    // finished without an error, so callers must read the outcome from the state.
    auto fail = [this, done](const QString &key) mutable {
        setConnection(nullptr);
        UiUtil::showErrorSnackBar(AppTranslations::tr(key));
        m_state.setIsConnecting(false);
        done.complete();
    };
    auto open = [this, type, make, failedKey, errorKey, fail, done]() mutable {
        std::unique_ptr<ConnectionInterface> transport;
        try {
            // Inside the try because make() both parses the port and builds the transport. At this
            // point nothing has been installed yet.
            transport = make();
        } catch (const std::exception &e) {
            LogUtil::d(QStringLiteral("连接参数错误: ") + QString::fromUtf8(e.what()));
            fail(errorKey);
            return;
        }
        // Taken before the move, which leaves the unique_ptr empty.
        ConnectionInterface *raw = transport.get();
        // Installed before connect(), so that the listeners already hear an isConnectedChanged
        // raised while the link opens.
        setConnection(std::move(transport));
        whenFinished(raw->connect(), this,
                     [this, raw, type, failedKey, errorKey, fail, done](const QFuture<bool> &f) mutable {
                         // Read before result(), which would rethrow the exception of a failed
                         // future. A failed future shows errorKey; one that finished with false
                         // shows failedKey.
                         const QString error = futureErrorText(f);
                         if (!error.isEmpty()) {
                             fail(errorKey);
                             return;
                         }
                         if (!f.result()) {
                             fail(failedKey);
                             return;
                         }
                         // Another attempt may have replaced this transport while it was opening;
                         // then the type and the page are left alone.
                         if (m_current == raw) {
                             m_state.setConnectionType(type);
                             if (m_navigateBack)
                                 m_navigateBack();
                         }
                         m_state.setIsConnecting(false);
                         done.complete();
                     });
    };
    // open runs even if closing went wrong, because disconnect() finishes its future in both
    // cases; setConnection then detaches whatever transport is left.
    if (m_state.isConnected())
        whenFinished(disconnect(), this, [open](const QFuture<void> &) mutable { open(); });
    else
        open();
    return done.future();
}

QFuture<void> ConnectionService::connectTcp() {
    const QString key = QStringLiteral("connection.tcp.connect_failed");
    return connectWith(
        ConnectionType::tcp, [this] { return m_factory.tcp(m_state.tcpHost(), parsePort(m_state.tcpPort())); }, key,
        key);
}

QFuture<void> ConnectionService::connectUdp(UdpMode mode) {
    const QString key = QStringLiteral("connection.udp.connect_failed");
    return connectWith(
        ConnectionType::udp,
        [this, mode] { return m_factory.udp(m_state.udpHost(), parsePort(m_state.udpPort()), mode); }, key, key);
}

QFuture<void> ConnectionService::connectSerial() {
    return connectWith(
        ConnectionType::serial, [this] { return m_factory.serial(m_state.serialPort(), m_state.serialBaudRate()); },
        QStringLiteral("connection.serial.connect_failed"), QStringLiteral("connection.serial.connect_error"));
}

QFuture<void> ConnectionService::disconnect() {
    Completer<void> done;
    m_state.setIsConnecting(true);
    auto finish = [this, done](const QString &error) mutable {
        // On success the transport is detached and deleted and the state reset. On failure both
        // are kept, so that the user can try again.
        if (error.isEmpty()) {
            if (ConnectionInterface *old = m_current.data()) {
                QObject::disconnect(old, nullptr, this, nullptr);
                old->setOnDataReceived({});
                old->deleteLater();
            }
            m_current = nullptr;
            m_state.reset();
        } else {
            LogUtil::d(QStringLiteral("断开连接失败: ") + error);
            UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("connection.disconnect_failed")));
        }
        m_state.setIsConnecting(false);
        done.complete();
    };
    // Without a transport the state is still reset.
    if (m_current)
        whenFinished(m_current->disconnect(), this,
                     [finish](const QFuture<void> &f) mutable { finish(futureErrorText(f)); });
    else
        finish(QString());
    return done.future();
}

void ConnectionService::setBleScanner(std::unique_ptr<BleScanner> scanner) {
    m_scanner = std::move(scanner);
    // The listener belonged to the replaced scanner, so the next scan must connect to the new one.
    m_scanListenerInstalled = false;
}

bool ConnectionService::isBluetoothAdapterOn() {
    if (!m_scanner)
        m_scanner = BleScanner::createDefault();
    return m_scanner->isAdapterOn();
}

QFuture<void> ConnectionService::startBluetoothScan() {
    Completer<void> done;
    m_state.clearScanResults();
    m_state.setIsScanning(true);
    // This call also creates the default scanner if there is none, so it has to come before
    // m_scanner is used below.
    if (!isBluetoothAdapterOn()) {
        UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("bluetooth.turn_on")));
        m_state.setIsScanning(false);
        done.complete();
        return done.future();
    }
    // One listener for the life of the scanner, not one more per scan.
    if (!m_scanListenerInstalled) {
        m_scanListenerInstalled = true;
        connect(m_scanner.get(), &BleScanner::resultsChanged, this, [this](const QList<QBluetoothDeviceInfo> &devices) {
            // The full list arrives each time, so the same device is passed on repeatedly. Devices
            // without a name are left out.
            for (const QBluetoothDeviceInfo &d : devices)
                if (!d.name().isEmpty())
                    m_state.updateScanResult({d, d.rssi()});
        });
    }
    // Shared by the error listener and the timer below: an error is only noted when it occurs and
    // is reported when the scan time is over. A later error replaces an earlier one.
    auto failure = std::make_shared<QString>();
    auto errorConnection = std::make_shared<QMetaObject::Connection>();
    *errorConnection =
        connect(m_scanner.get(), &BleScanner::scanFailed, this, [failure](const QString &error) { *failure = error; });
    m_scanner->startScan(kScanTimeMs);
    sv::Scheduler::current().singleShot(kScanTimeMs, this, [this, done, failure, errorConnection]() mutable {
        // The scanner may have been taken away through setBleScanner while the timer ran.
        if (m_scanner)
            m_scanner->stopScan();
        // This listener belongs to one scan; left connected, they would pile up with each further
        // scan.
        QObject::disconnect(*errorConnection);
        if (!failure->isEmpty()) {
            LogUtil::d(QStringLiteral("蓝牙扫描失败: ") + *failure);
            UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("connection.bluetooth.scan_failed")));
        }
        m_state.setIsScanning(false);
        done.complete();
    });
    return done.future();
}

// The update methods store the value unchecked and return it; a port stays as typed until
// parsePort reads it at the next connection attempt.
QString ConnectionService::updateTcpHost(const QString &v) {
    m_state.setTcpHost(v);
    return v;
}
QString ConnectionService::updateTcpPort(const QString &v) {
    m_state.setTcpPort(v);
    return v;
}
QString ConnectionService::updateUdpHost(const QString &v) {
    m_state.setUdpHost(v);
    return v;
}
QString ConnectionService::updateUdpPort(const QString &v) {
    m_state.setUdpPort(v);
    return v;
}
QString ConnectionService::updateSerialPort(const QString &v) {
    m_state.setSerialPort(v);
    return v;
}
int ConnectionService::updateSerialBaudRate(int v) {
    m_state.setSerialBaudRate(v);
    return v;
}
