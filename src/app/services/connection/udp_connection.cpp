/*
 * Exchanges datagrams with one configured host over a bound UDP socket. connect() binds and is
 * finished at once, since UDP has no handshake. handleSocketEvent passes datagrams from that host
 * to handleData and hands others to noteStranger, which logs and drops them. In server mode it
 * also remembers where the host last sent from, and sendData answers there through replyAddress
 * and replyPort; until then, and in the other mode, the configured host and port are used.
 */
#include "udp_connection.h"

#include "utils/log_util.h"

#include <QNetworkDatagram>
#include <QUdpSocket>

UdpConnection::UdpConnection(QString host, int port, UdpMode mode, QObject *parent)
    : ConnectionInterface(parent), m_host(std::move(host)), m_port(port), m_mode(mode) {}

UdpConnection::~UdpConnection() { releaseSocket(); }

quint16 UdpConnection::localPort() const { return m_socket ? m_socket->localPort() : 0; }

QFuture<bool> UdpConnection::connect() {
    // An open socket is never bound a second time; the call only reports the present state.
    if (m_socket)
        return readyResult(isConnected());
    if (m_port <= 0 || m_port > 65535) {
        LogUtil::d(QStringLiteral("UDP连接失败：") + QStringLiteral("无效的端口: %1").arg(m_port));
        return readyResult(false);
    }

    auto *socket = new QUdpSocket(this);
    // Server mode listens on the configured port; otherwise 0 lets the system pick a free one,
    // which localPort() then reports.
    const quint16 localPort = m_mode == UdpMode::server ? static_cast<quint16>(m_port) : 0;
    // No address sharing: a port that another socket holds is a failed open, not a silent split of
    // the traffic between two sockets.
    if (!socket->bind(QHostAddress(QHostAddress::AnyIPv4), localPort, QAbstractSocket::DontShareAddress)) {
        LogUtil::d(QStringLiteral("UDP连接失败：") + socket->errorString());
        delete socket;
        return readyResult(false);
    }
    m_socket = socket;
    // State from an earlier link is reset before readyRead is connected. setAddress reads only a
    // literal IP address: a host name leaves m_peer null, so isFromPeer rejects every sender and
    // sendData fails.
    m_peer = QHostAddress();
    m_peer.setAddress(m_host);
    m_heardFrom = QHostAddress();
    m_heardFromPort = 0;
    m_strangers.clear();
    m_strangerLogFull = false;
    QObject::connect(socket, &QIODevice::readyRead, this, &UdpConnection::handleSocketEvent);
    setConnected(true);
    return readyResult(true);
}

void UdpConnection::handleSocketEvent() {
    // One readyRead can stand for several datagrams, so the queue is drained here. m_socket is
    // tested on each pass because handleData can lead to disconnect(), which clears it.
    while (m_socket && m_socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_socket->receiveDatagram();
        if (!datagram.isValid())
            break;
        if (isFromPeer(datagram.senderAddress())) {
            // Our own datagrams (host:port is this very socket when the host is this machine and
            // nothing was heard yet) never become the reply address.
            const bool ownEcho =
                datagram.senderAddress().isLoopback() && datagram.senderPort() == int(m_socket->localPort());
            // Replies follow the peer's latest port: with 14550 configured and a datagram arriving
            // from port 50123, the next send goes to 50123. The sender port is -1 when unknown,
            // hence the test for a positive value.
            if (m_mode == UdpMode::server && datagram.senderPort() > 0 && !ownEcho) {
                m_heardFrom = datagram.senderAddress();
                m_heardFromPort = static_cast<quint16>(datagram.senderPort());
            }
            handleData(datagram.data());
        } else
            noteStranger(datagram.senderAddress(), static_cast<quint16>(datagram.senderPort()));
    }
}

bool UdpConnection::isFromPeer(const QHostAddress &sender) const {
    // Only the address is compared, so the host may send from any port. The tolerant conversion
    // lets an IPv4 address match its IPv6-mapped form.
    return !m_peer.isNull() && sender.isEqual(m_peer, QHostAddress::TolerantConversion);
}

void UdpConnection::noteStranger(const QHostAddress &sender, quint16 port) {
    if (m_strangerLogFull)
        return;
    // The port is part of the key, so one host sending from three ports takes three entries. The
    // brackets keep an IPv6 address apart from the port.
    const QString who =
        (sender.protocol() == QAbstractSocket::IPv6Protocol ? QStringLiteral("[%1]:%2") : QStringLiteral("%1:%2"))
            .arg(sender.toString())
            .arg(port);
    if (m_strangers.contains(who))
        return;
    // Bounds both the set and the log: the first new sender beyond the limit triggers one closing
    // notice, and the flag then ends later calls before any text is built.
    if (m_strangers.size() >= maxLoggedStrangers) {
        m_strangerLogFull = true;
        LogUtil::d(QStringLiteral("来自其他主机的UDP数据过多，之后不再记录"));
        return;
    }
    m_strangers.insert(who);
    LogUtil::d(QStringLiteral("丢弃来自非指定主机的UDP数据: ") + who + QStringLiteral("（指定主机: ") + m_host +
               QStringLiteral("）"));
}

void UdpConnection::releaseSocket() {
    if (!m_socket)
        return;
    QUdpSocket *socket = m_socket;
    // Cleared first, which also ends a drain loop in handleSocketEvent further up the stack. That
    // loop may still be inside the socket's signal, so deletion waits for the event loop.
    m_socket = nullptr;
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket->close();
    socket->deleteLater();
}

QFuture<void> UdpConnection::disconnect() {
    releaseSocket();
    setConnected(false);
    return readyDone();
}

// A nonzero m_heardFromPort marks a known sender. replyAddress and replyPort test the same field,
// so address and port come from the same source.
QHostAddress UdpConnection::replyAddress() const { return m_heardFromPort ? m_heardFrom : QHostAddress(m_host); }

quint16 UdpConnection::replyPort() const { return m_heardFromPort ? m_heardFromPort : static_cast<quint16>(m_port); }

QFuture<void> UdpConnection::sendData(const QByteArray &bytes) {
    if (!readyToSend(m_socket != nullptr))
        return readyDone();
    QString error;
    const QHostAddress address = replyAddress();
    if (address.isNull()) {
        error = QStringLiteral("无效的IP地址: ") + m_host;
    } else {
        const qint64 sent = m_socket->writeDatagram(bytes, address, replyPort());
        // A datagram is sent whole or not at all, so no remainder is tracked. Zero bytes sent is a
        // failure unless the datagram itself was empty.
        if (sent < 0 || (sent == 0 && !bytes.isEmpty()))
            error = QStringLiteral("UDP发送数据失败：数据包未发送");
    }
    if (error.isEmpty())
        return readyDone();
    LogUtil::d(QStringLiteral("UDP发送数据失败：") + error);
    return failedDone(error);
}
