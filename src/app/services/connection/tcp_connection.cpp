/*
 * Runs one TCP client link on the event loop. connect() creates a socket and a timeout; the first
 * outcome, be it success, error, timeout or disconnect(), settles the shared m_connect future.
 * While the link is up, received blocks go to handleData, and sendData queues a PendingFlush that
 * onBytesWritten completes as the socket's buffer drains. Each way down passes through
 * releaseSocket, which clears m_socket first, so handlers that run later find it null and return.
 */
#include "tcp_connection.h"

#include "utils/log_util.h"

#include <QTcpSocket>

TcpConnection::TcpConnection(QString host, int port, QObject *parent)
    : ConnectionInterface(parent), m_host(std::move(host)), m_port(port) {}

TcpConnection::~TcpConnection() {
    m_connectTimer.cancel();
    releaseSocket();
    // A caller still waiting for connect() gets false instead of a future that stays open.
    m_connect.complete(false);
}

QFuture<bool> TcpConnection::connect() {
    // A second call during an attempt joins it and shares its result; no second socket is made.
    if (m_connecting)
        return m_connect.future();
    if (m_socket && isConnected())
        return readyResult(true);

    // Each attempt needs a fresh completer, as the previous one is already settled. The future is
    // taken before the port check, so a bad port comes back as an already finished false.
    m_connect = Completer<bool>();
    const QFuture<bool> result = m_connect.future();
    m_connecting = true;
    if (m_port <= 0 || m_port > 65535) {
        failConnect(QStringLiteral("无效的端口: %1").arg(m_port));
        return result;
    }

    auto *socket = new QTcpSocket(this);
    m_socket = socket;
    QObject::connect(socket, &QTcpSocket::connected, this, &TcpConnection::onSocketConnected);
    QObject::connect(socket, &QAbstractSocket::errorOccurred, this, &TcpConnection::onSocketError);
    QObject::connect(socket, &QAbstractSocket::disconnected, this, &TcpConnection::onPeerClosed);
    QObject::connect(socket, &QIODevice::bytesWritten, this, &TcpConnection::onBytesWritten);
    QObject::connect(socket, &QIODevice::readyRead, this, [this] {
        if (m_socket && isConnected())
            handleData(m_socket->readAll());
    });
    m_connectTimer = sv::Scheduler::current().singleShot(connectTimeoutMs, socket, [this] {
        if (m_connecting)
            failConnect(QStringLiteral("连接超时"));
    });
    // Started last, with the handlers and the timeout in place, so no outcome can be missed.
    socket->connectToHost(m_host, static_cast<quint16>(m_port));
    return result;
}

void TcpConnection::onSocketConnected() {
    if (!m_connecting || !m_socket)
        return;
    // Cleared before setConnected and the completion, so code they trigger already sees the
    // attempt as over. Low delay sends small frames at once instead of holding them back to be
    // merged.
    m_connecting = false;
    m_connectTimer.cancel();
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    setConnected(true);
    m_connect.complete(true);
}

void TcpConnection::failConnect(const QString &error) {
    LogUtil::d(QStringLiteral("TCP连接失败：") + error);
    m_connecting = false;
    m_connectTimer.cancel();
    releaseSocket();
    m_connect.complete(false);
}

void TcpConnection::onSocketError() {
    if (!m_socket)
        return;
    if (m_connecting) {
        failConnect(m_socket->errorString());
        return;
    }
    // The peer's close is reported as an error too, but takes the onPeerClosed path so that the
    // last received bytes are still read. The disconnected signal that follows finds no socket and
    // does nothing.
    if (m_socket->error() == QAbstractSocket::RemoteHostClosedError) {
        onPeerClosed();
        return;
    }
    LogUtil::d(QStringLiteral("TCP连接错误: ") + m_socket->errorString());
    disconnect();
}

void TcpConnection::onPeerClosed() {
    if (!m_socket || !isConnected())
        return;
    // Bytes that arrived together with the close still belong to the stream.
    if (m_socket->bytesAvailable() > 0)
        handleData(m_socket->readAll());
    // handleData can run code that calls disconnect(), so the socket is checked again.
    if (!m_socket)
        return;
    LogUtil::d(QStringLiteral("TCP连接已关闭"));
    disconnect();
}

void TcpConnection::onBytesWritten(qint64) {
    if (!m_socket)
        return;
    // Bytes that have left the socket so far: everything queued minus what it still holds. After
    // sends of 100 and 50 bytes the marks are 100 and 150; with 30 bytes left, flushed is 120 and
    // only the first send completes.
    const qint64 flushed = m_queuedBytes - m_socket->bytesToWrite();
    while (!m_flushes.empty() && m_flushes.front().mark <= flushed) {
        Completer<void> done = m_flushes.front().promise;
        // Removed before completing, because a continuation may send or disconnect and so change
        // m_flushes.
        m_flushes.pop_front();
        done.complete();
    }
}

void TcpConnection::releaseSocket() {
    if (!m_socket)
        return;
    QTcpSocket *socket = m_socket;
    m_socket = nullptr;
    // Detached before abort(), whose signals would otherwise come back into this object.
    // deleteLater is needed because this can run inside one of the socket's own signals.
    QObject::disconnect(socket, nullptr, this, nullptr);
    socket->flush();
    const bool allSent = socket->bytesToWrite() == 0;
    socket->abort();
    socket->deleteLater();

    // The waiting sends move to a local queue and the byte count restarts at 0 before any promise
    // settles, so a continuation that connects again begins with fresh marks.
    std::deque<PendingFlush> flushes;
    flushes.swap(m_flushes);
    m_queuedBytes = 0;
    for (PendingFlush &pending : flushes) {
        if (allSent)
            pending.promise.complete();
        else
            pending.promise.fail(TransportError(QStringLiteral("连接已关闭，数据未发送完")));
    }
}

QFuture<void> TcpConnection::disconnect() {
    m_connectTimer.cancel();
    const bool wasConnecting = m_connecting;
    m_connecting = false;
    releaseSocket();
    setConnected(false);
    // Settled last, when the socket is gone and the state is already down.
    if (wasConnecting)
        m_connect.complete(false);
    return readyDone();
}

QFuture<void> TcpConnection::sendData(const QByteArray &bytes) {
    // A send that readyToSend turns down returns a finished future, not a failed one.
    if (!readyToSend(m_socket != nullptr))
        return readyDone();
    const qint64 written = m_socket->write(bytes);
    if (written < 0) {
        const QString error = m_socket->errorString();
        LogUtil::d(QStringLiteral("TCP发送数据失败：") + error);
        return failedDone(error);
    }
    m_queuedBytes += written;
    if (m_socket->bytesToWrite() == 0)
        return readyDone();
    // The mark is the running total including this frame, so the send completes only after all
    // earlier bytes and its own have left the socket.
    PendingFlush pending{m_queuedBytes, Completer<void>()};
    QFuture<void> result = pending.promise.future();
    m_flushes.push_back(std::move(pending));
    return result;
}
