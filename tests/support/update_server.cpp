/*
 * Serves one configured response over TLS on a free loopback port; the constructor starts
 * listening. Each accepted socket carries its own request bytes and an answered flag as Qt
 * properties, so answer() can run on every read yet reply once. The request is not interpreted:
 * any complete header block gets the configured reply.
 */
#include "update_server.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

namespace testsupport {

namespace {

QByteArray readFile(const char *name) {
    QFile f(QStringLiteral(SKYVANE_TEST_TLS_DIR "/") + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Changes the process-wide default, so call it before the client takes its TLS configuration.
void UpdateServer::trustTestCertificate() {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.addCaCertificates(QSslCertificate::fromData(readFile("loopback.crt")));
    QSslConfiguration::setDefaultConfiguration(config);
}

UpdateServer::UpdateServer() {
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(QSslCertificate(readFile("loopback.crt")));
    config.setPrivateKey(QSslKey(readFile("loopback.key"), QSsl::Rsa));
    // Clients are not asked for a certificate.
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(config);
    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (auto *socket = qobject_cast<QSslSocket *>(m_server.nextPendingConnection())) {
            socket->setParent(this);
            connect(socket, &QIODevice::readyRead, this, [this, socket] { answer(socket); });
        }
    });
    m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl UpdateServer::url() const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1/update.json").arg(m_server.serverPort()));
}

void UpdateServer::answer(QSslSocket *socket) {
    const QByteArray seen = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", seen);
    // Headers may arrive in pieces: wait for the blank line, and ignore whatever follows an
    // answered request.
    if (!seen.contains("\r\n\r\n") || socket->property("answered").toBool())
        return;
    socket->setProperty("answered", true);
    ++m_requests;
    // The request is counted but the connection stays open, so the client is left waiting.
    if (m_silent)
        return;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(m_status) +
                      " X\r\nContent-Length: " + QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n";
    if (!m_contentType.isEmpty())
        head += "Content-Type: " + m_contentType + "\r\n";
    socket->write(head + "\r\n" + m_body);
    // Closes only after the pending bytes are written.
    socket->disconnectFromHost();
}

} // namespace testsupport
