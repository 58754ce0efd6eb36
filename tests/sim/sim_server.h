#pragma once

#include "sim_vehicle.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>

class QTcpServer;
class QTcpSocket;
class QUdpSocket;

namespace sim {

// Serves a simulated vehicle on the loopback interface (127.0.0.1 only).
// TCP: any number of clients; every client's bytes go to the vehicle and every frame of the
// vehicle goes to every client. UDP: the vehicle answers whoever sent the last datagram, and
// before that the optional fixed peer port.
class Server : public QObject {
    Q_OBJECT

public:
    explicit Server(Vehicle &vehicle, QObject *parent = nullptr);
    ~Server() override;

    // Port 0 picks a free port. Returns false when the port cannot be bound.
    bool listenTcp(quint16 port);
    bool listenUdp(quint16 port, quint16 peerPort = 0);
    quint16 tcpPort() const;
    quint16 udpPort() const;
    int tcpClientCount() const { return int(m_clients.size()); }

private:
    void send(const QByteArray &frame);
    void acceptClients();
    void readDatagrams();

    QPointer<Vehicle> m_vehicle;
    QTcpServer *m_tcp = nullptr;
    QList<QTcpSocket *> m_clients;
    QUdpSocket *m_udp = nullptr;
    QHostAddress m_udpPeer;
    quint16 m_udpPeerPort = 0;
};

} // namespace sim
