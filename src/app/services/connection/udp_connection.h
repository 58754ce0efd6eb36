#pragma once

#include "connection_interface.h"

#include <QHostAddress>
#include <QPointer>
#include <QSet>
#include <QString>

class QUdpSocket;

// How a UDP link binds: on the configured port (server) or on a port the system picks (client).
// Chosen per attempt; never stored.
enum class UdpMode { server, client };

// UDP link to a fixed peer. The socket is bound on the IPv4 any-address; every datagram is sent to
// host:port, and only datagrams whose sender is the host's address are taken (others are dropped,
// and the first datagram of each stranger is logged once). The host must be a numeric address: a
// name is never resolved, so every send to it fails. The link counts as up once the socket is bound
// and never goes down by itself.
class UdpConnection final : public ConnectionInterface {
    Q_OBJECT

public:
    // Strangers remembered for the once-per-sender log; later ones are dropped without a log.
    static constexpr int maxLoggedStrangers = 32;

    UdpConnection(QString host, int port, UdpMode mode, QObject *parent = nullptr);
    ~UdpConnection() override;

    QString host() const { return m_host; }
    int port() const { return m_port; }
    UdpMode mode() const { return m_mode; }
    // The bound local port, 0 while closed.
    quint16 localPort() const;

    ConnectionType type() const override { return ConnectionType::udp; }
    QFuture<bool> connect() override;
    QFuture<void> disconnect() override;
    QFuture<void> sendData(const QByteArray &bytes) override;

private:
    void handleSocketEvent();
    bool isFromPeer(const QHostAddress &sender) const;
    void noteStranger(const QHostAddress &sender, quint16 port);
    void releaseSocket();

    QString m_host;
    int m_port;
    UdpMode m_mode;
    QPointer<QUdpSocket> m_socket;
    QHostAddress m_peer; // null when the host is not a numeric address
    QSet<QString> m_strangers;
    bool m_strangerLogFull = false;
};
