/*
 * Carries bytes between the vehicle and its network peers: the constructor installs send as the
 * vehicle's output, and the socket handlers pass what they read to Vehicle::receive. An answer can
 * therefore reach send while a read handler is still running. listenTcp and listenUdp create their
 * socket on first use, and the port getters give 0 until then.
 */
#include "sim_server.h"

#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

namespace sim {

Server::Server(Vehicle &vehicle, QObject *parent) : QObject(parent), m_vehicle(&vehicle) {
    m_vehicle->setOutput([this](const QByteArray &frame) { send(frame); });
}

Server::~Server() {
    // The vehicle may outlive the server, so the callback that captures this is removed; the
    // QPointer is null if the vehicle went first.
    if (m_vehicle)
        m_vehicle->setOutput({});
}

bool Server::listenTcp(quint16 port) {
    if (!m_tcp) {
        m_tcp = new QTcpServer(this);
        connect(m_tcp, &QTcpServer::newConnection, this, &Server::acceptClients);
    }
    return m_tcp->listen(QHostAddress::LocalHost, port);
}

bool Server::listenUdp(quint16 port, quint16 peerPort) {
    if (!m_udp) {
        m_udp = new QUdpSocket(this);
        connect(m_udp, &QUdpSocket::readyRead, this, &Server::readDatagrams);
    }
    if (!m_udp->bind(QHostAddress::LocalHost, port))
        return false;
    if (peerPort != 0) {
        m_udpPeer = QHostAddress::LocalHost;
        m_udpPeerPort = peerPort;
    }
    return true;
}

quint16 Server::tcpPort() const { return m_tcp ? m_tcp->serverPort() : 0; }

quint16 Server::udpPort() const { return m_udp ? m_udp->localPort() : 0; }

void Server::acceptClients() {
    while (QTcpSocket *client = m_tcp->nextPendingConnection()) {
        m_clients.append(client);
        connect(client, &QTcpSocket::readyRead, this, [this, client] {
            const QByteArray bytes = client->readAll();
            if (m_vehicle)
                m_vehicle->receive(bytes);
        });
        connect(client, &QTcpSocket::disconnected, this, [this, client] {
            // Out of the list first, so that send no longer writes to a socket awaiting deletion.
            m_clients.removeAll(client);
            client->deleteLater();
        });
    }
}

void Server::readDatagrams() {
    while (m_udp->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_udp->receiveDatagram();
        if (!datagram.isValid())
            continue;
        // Stored before receive, because the vehicle's answers go to this peer during that call.
        m_udpPeer = datagram.senderAddress();
        m_udpPeerPort = quint16(datagram.senderPort());
        if (m_vehicle)
            m_vehicle->receive(datagram.data());
    }
}

void Server::send(const QByteArray &frame) {
    for (QTcpSocket *client : std::as_const(m_clients))
        client->write(frame);
    if (m_udp && m_udpPeerPort != 0)
        m_udp->writeDatagram(frame, m_udpPeer, m_udpPeerPort);
}

} // namespace sim
