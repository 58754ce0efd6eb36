#pragma once

#include "connection_interface.h"

#include "reactive/scheduler.h"
#include "utils/future_util.h"

#include <QPointer>
#include <QString>

#include <deque>

class QTcpSocket;

// TCP client to a fixed host and port. Received bytes go on block by block; a send completes once
// the socket has handed the bytes to the system. The link goes down by itself when the peer closes
// the stream or the socket fails; it never reconnects.
class TcpConnection final : public ConnectionInterface {
    Q_OBJECT

public:
    // A connect that has not completed after this long fails (the system's own limit is minutes).
    static constexpr int connectTimeoutMs = 10'000;

    TcpConnection(QString host, int port, QObject *parent = nullptr);
    ~TcpConnection() override;

    QString host() const { return m_host; }
    int port() const { return m_port; }

    ConnectionType type() const override { return ConnectionType::tcp; }
    QFuture<bool> connect() override;
    QFuture<void> disconnect() override;
    QFuture<void> sendData(const QByteArray &bytes) override;

private:
    void onSocketConnected();
    void failConnect(const QString &error);
    void onSocketError();
    void onPeerClosed();
    void onBytesWritten(qint64 count);
    void releaseSocket();

    struct PendingFlush {
        qint64 mark; // total bytes that must have left the socket
        Completer<void> promise;
    };

    QString m_host;
    int m_port;
    QPointer<QTcpSocket> m_socket;
    Completer<bool> m_connect;
    bool m_connecting = false;
    sv::TimerHandle m_connectTimer;
    qint64 m_queuedBytes = 0;
    std::deque<PendingFlush> m_flushes;
};
