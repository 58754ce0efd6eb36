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

// UDP link to a fixed peer. The socket is bound on the IPv4 any-address; only datagrams whose sender
// is the host's address are taken (others are dropped, and the first datagram of each stranger is
// logged once). Client mode sends every datagram to host:port. Server mode sends to host:port until
// the host's first datagram arrives, then to the address and port the host's last datagram came
// from: a vehicle's UDP client sends from, and listens on, a port of its own choosing, not the port
// this side is bound to. The host must be a numeric address: a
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
    // Where sendData goes now.
    QHostAddress replyAddress() const;
    quint16 replyPort() const;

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
    // Server mode: the sender of the host's last datagram (port 0 before the first).
    QHostAddress m_heardFrom;
    quint16 m_heardFromPort = 0;
    QSet<QString> m_strangers;
    bool m_strangerLogFull = false;
};
