#pragma once

#include <QByteArray>
#include <QObject>
#include <QSslServer>
#include <QUrl>

namespace testsupport {

// A loopback HTTPS server for the update check: every GET is answered with one configured
// status, content type and body, or, when silent, never answered. Its certificate is a test
// certificate for 127.0.0.1; trustTestCertificate() makes this process (and only it) accept it.
class UpdateServer : public QObject {
    Q_OBJECT
public:
    UpdateServer();

    static void trustTestCertificate();

    void serve(const QByteArray &body, const QByteArray &contentType = "application/json", int status = 200) {
        m_body = body;
        m_contentType = contentType;
        m_status = status;
        m_silent = false;
    }
    void setSilent(bool silent) { m_silent = silent; }

    QUrl url() const;
    int requestCount() const { return m_requests; }

private:
    void answer(QSslSocket *socket);

    QSslServer m_server;
    QByteArray m_body = "{}";
    QByteArray m_contentType = "application/json";
    int m_status = 200;
    bool m_silent = false;
    int m_requests = 0;
};

} // namespace testsupport
