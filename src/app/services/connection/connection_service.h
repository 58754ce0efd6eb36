#pragma once

#include "services/connection/ble_scanner.h"
#include "services/connection/connection_interface.h"
#include "services/connection/udp_connection.h"
#include "services/telemetry/protocol/link_sender.h"

#include <QFuture>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class ConnectionState;
class TelemetryService;

// Owner of one live transport: opens and closes it, wires its received bytes into its
// TelemetryService and hands that service the LinkSender through which every outgoing frame
// (MAVLink and MSP) reaches the transport. No link reconnects by
// itself. What the user sees of an attempt (a toast, the connection page closing) goes through
// the toast overlay and the navigateBack hook, so everything here runs headless.
class ConnectionService : public QObject {
    Q_OBJECT

public:
    using TelemetryLookup = std::function<TelemetryService *()>;
    // Builds the transport of an attempt; tests replace it with fakes.
    struct TransportFactory {
        std::function<std::unique_ptr<ConnectionInterface>(const QString &host, int port)> tcp;
        std::function<std::unique_ptr<ConnectionInterface>(const QString &host, int port, UdpMode mode)> udp;
        std::function<std::unique_ptr<ConnectionInterface>(const QString &port, int baudRate)> serial;
    };

    explicit ConnectionService(ConnectionState &state, TelemetryLookup telemetry = {});
    ~ConnectionService() override;

    // Hands the telemetry service this link's sender (also done on the first transport).
    void onStart();

    // The registered service.
    static ConnectionService *to();

    ConnectionState &connectionState() { return m_state; }
    ConnectionInterface *currentConnection() const { return m_current; }

    // Closes the previous transport (not awaited) and installs the new one (nullptr = none).
    void setConnection(std::unique_ptr<ConnectionInterface> transport);

    QFuture<void> connectTcp();
    QFuture<void> connectUdp(UdpMode mode);
    QFuture<void> connectSerial();
    QFuture<void> disconnect();
    QFuture<void> startBluetoothScan();

    QString updateTcpHost(const QString &v);
    QString updateTcpPort(const QString &v);
    QString updateUdpHost(const QString &v);
    QString updateUdpPort(const QString &v);
    QString updateSerialPort(const QString &v);
    int updateSerialBaudRate(int v);

    // Hands one frame to the current transport, not awaited; dropped with no transport.
    void sendFrame(const QByteArray &frame);
    // The way out to this service's link, whichever transport is current when a frame is sent;
    // it drops frames once this service is gone.
    LinkSender linkSender();

    void setTransportFactory(TransportFactory factory) { m_factory = std::move(factory); }
    void setBleScanner(std::unique_ptr<BleScanner> scanner);
    // The Bluetooth adapter's current state, as the scanner sees it (the connection page checks
    // it before opening its search dialog).
    bool isBluetoothAdapterOn();
    // Runs after a successful TCP, UDP or serial connect: closes the connection page.
    void setNavigateBack(std::function<void()> navigateBack) { m_navigateBack = std::move(navigateBack); }

    static constexpr int kScanTimeMs = 4000;

private:
    QFuture<void> connectWith(ConnectionType type, const std::function<std::unique_ptr<ConnectionInterface>()> &make,
                              const QString &failedKey, const QString &errorKey);
    TelemetryService *telemetry();

    ConnectionState &m_state;
    TelemetryLookup m_telemetryLookup;
    TelemetryService *m_telemetry = nullptr;
    QPointer<ConnectionInterface> m_current;
    TransportFactory m_factory;
    std::unique_ptr<BleScanner> m_scanner;
    bool m_scanListenerInstalled = false;
    std::function<void()> m_navigateBack;
};
