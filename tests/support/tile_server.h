#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

namespace testsupport {

// A map tile server on 127.0.0.1 for tests and for looking at the map with no internet.
// Every GET answers a generated 256 x 256 PNG that shows its z/x/y over a grid, whatever the path
// looks like: "/{z}/{x}/{y}.png", "...&x=X&y=Y&z=Z" and WMTS "TILEMATRIX=Z&TILEROW=Y&TILECOL=X" are
// understood. It counts requests and records each one's path and headers. Responses say
// "Cache-Control: no-store", so a client that serves from its own store ignores server hints.
class TileServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QString path;
        QMap<QString, QString> headers; // names lower-cased
        int z = -1, x = -1, y = -1;
    };

    explicit TileServer(QObject *parent = nullptr);
    ~TileServer() override;

    // Listens on 127.0.0.1 (port 0: any free port). A stopped server can start again on its port.
    bool start(quint16 port = 0);
    // Stops listening and drops open connections (the "server down" case).
    void stop();
    bool isRunning() const;
    quint16 port() const { return m_port; }
    QString baseUrl() const;

    // Answers every request with this status and no image (0: normal tiles).
    void setFailureStatus(int status) { m_failureStatus = status; }
    // Holds each answer back this long (tests of cancelled requests).
    void setResponseDelayMs(int ms) { m_delayMs = ms; }

    int requestCount() const { return static_cast<int>(m_requests.size()); }
    const QList<Request> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }
    // Connections aborted by the client before their answer (cancelled requests).
    int abortedCount() const { return m_aborted; }

    // The colour a tile is filled with, and a point inside the tile (tile pixels) where only that
    // colour shows: no grid line, no text.
    static QColor tileColor(int z, int x, int y);
    static QPoint plainPixel() { return {20, 20}; }
    static QImage renderTile(int z, int x, int y);

signals:
    void requestReceived();

private:
    void onConnection();
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Request &r);
    QByteArray pngFor(int z, int x, int y);

    QTcpServer *m_server;
    quint16 m_port = 0;
    QList<Request> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QHash<QString, QByteArray> m_pngs;
    int m_failureStatus = 0;
    int m_delayMs = 0;
    int m_aborted = 0;
};

} // namespace testsupport
