#pragma once

#include "connection_interface.h"
#include "serial_port_api.h"

#include "reactive/scheduler.h"
#include "utils/future_util.h"

#include <QPointer>
#include <QString>

#include <memory>

class SerialReader;

// Serial link to a flight controller on a port of this computer: 8 data bits, no parity, 1 stop
// bit, no flow control, at the chosen rate. Input is read by a SerialReader on its own worker
// thread; a presence check runs every 2 s. Writes never block: what the port does not take at once
// is kept and written, in order, as the port accepts it. A read error, a failed presence check or
// a write error ends the link; nothing reopens it.
class SerialConnection final : public ConnectionInterface {
    Q_OBJECT

public:
    static constexpr int monitorIntervalMs = 2000;
    // Rates above this get one more open attempt, at this rate, when the first open fails.
    static constexpr int fallbackBaudRate = 115200;
    // How often the rest of a partly written frame is offered to the port again.
    static constexpr int writeRetryMs = 5;
    // Bytes kept waiting for the port at most; a frame that would exceed it is dropped whole.
    static constexpr qint64 maxPendingWrite = 256 * 1024;

    SerialConnection(QString portName, int baudRate, QObject *parent = nullptr);
    SerialConnection(QString portName, int baudRate, std::shared_ptr<SerialPortApi> api, QObject *parent = nullptr);
    ~SerialConnection() override;

    QString portName() const { return m_portName; }
    int baudRate() const { return m_baudRate; }
    // The rate the open port was configured with (the fallback after a retried open); 0 before.
    int activeBaudRate() const { return m_activeBaudRate; }

    ConnectionType type() const override { return ConnectionType::serial; }
    QFuture<bool> connect() override;
    // Completes once the reader's worker has ended (at most about SerialReader::waitMs) and the
    // port is closed.
    QFuture<void> disconnect() override;
    QFuture<void> sendData(const QByteArray &bytes) override;

private:
    bool connectDesktop();
    bool openWithFallback(int *rate);
    bool startReader();
    void startConnectionMonitor();
    void monitorDesktopConnection();
    void handleStreamData(const QByteArray &block);
    void writePending();
    void finishDisconnect();

    QString m_portName;
    int m_baudRate;
    int m_activeBaudRate = 0;
    std::shared_ptr<SerialPortApi> m_api;
    std::shared_ptr<SerialPort> m_port;
    bool m_configApplied = false;
    QPointer<SerialReader> m_reader;
    int m_readerGeneration = 0;
    sv::TimerHandle m_monitorTimer;
    QByteArray m_pendingWrite;
    sv::TimerHandle m_writeTimer;
    bool m_overflowLogged = false;
    bool m_disconnecting = false;
    Completer<void> m_disconnect;
};
