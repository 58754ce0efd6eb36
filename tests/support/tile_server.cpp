/*
 * Answers HTTP requests for map tiles with images drawn on demand, speaking just enough HTTP over
 * plain TCP sockets. Incoming bytes collect in a buffer per socket until a header block is
 * complete; the block is then parsed into a Request, recorded, announced by signal and answered,
 * at once or after the set delay. Encoded PNGs are kept by tile, so a repeated tile is drawn once.
 * The work is driven by Qt signals and timers, so the server needs a running event loop.
 */
#include "tile_server.h"

#include <QBuffer>
#include <QFont>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace testsupport {

TileServer::TileServer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this)) {
    connect(m_server, &QTcpServer::newConnection, this, &TileServer::onConnection);
}

TileServer::~TileServer() { stop(); }

bool TileServer::start(quint16 port) {
    if (m_server->isListening())
        return true;
    // Port 0 falls back to the last port used, so a restart keeps its address. On a first start
    // m_port is 0 too, and the system picks a free port.
    if (!m_server->listen(QHostAddress::LocalHost, port ? port : m_port))
        return false;
    m_port = m_server->serverPort();
    return true;
}

void TileServer::stop() {
    m_server->close();
    // The keys are copied and the map emptied first, and each socket is disconnected from this
    // object before abort(), whose disconnected signal would otherwise run the lambda from
    // onConnection() during the loop.
    const auto sockets = m_buffers.keys();
    m_buffers.clear();
    for (QTcpSocket *s : sockets) {
        s->disconnect(this);
        s->abort();
        s->deleteLater();
    }
}

bool TileServer::isRunning() const { return m_server->isListening(); }

QString TileServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

QColor TileServer::tileColor(int z, int x, int y) {
    // Light colours that differ between neighbours and levels.
    const int h = (x * 47 + y * 89 + z * 131) % 360;
    // Tile 1/0/0 gets hue 131 and its neighbour 1/1/0 hue 178; low saturation keeps the dark text
    // readable.
    return QColor::fromHsv(h, 70, 235);
}

QImage TileServer::renderTile(int z, int x, int y) {
    QImage img(256, 256, QImage::Format_RGB32);
    img.fill(tileColor(z, x, y));
    QPainter p(&img);
    p.setPen(QColor(150, 150, 150));
    // Lines fall at 64, 128 and 192, and the border hugs the edge, so plainPixel() at 20,20 shows
    // the fill alone.
    for (int i = 64; i < 256; i += 64) {
        p.drawLine(i, 0, i, 255);
        p.drawLine(0, i, 255, i);
    }
    p.setPen(QPen(QColor(80, 80, 80), 2));
    p.drawRect(1, 1, 254, 254);
    QFont f;
    f.setPixelSize(22);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(40, 40, 40));
    p.drawText(QRect(0, 96, 256, 64), Qt::AlignCenter, QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y));
    return img;
}

QByteArray TileServer::pngFor(int z, int x, int y) {
    const QString key = QStringLiteral("%1/%2/%3").arg(z).arg(x).arg(y);
    auto it = m_pngs.find(key);
    if (it != m_pngs.end())
        return *it;
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    renderTile(z, x, y).save(&buf, "PNG");
    m_pngs.insert(key, bytes);
    return bytes;
}

void TileServer::onConnection() {
    while (QTcpSocket *s = m_server->nextPendingConnection()) {
        m_buffers.insert(s, {});
        connect(s, &QTcpSocket::readyRead, this, [this, s] { onReadyRead(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            m_buffers.remove(s);
            s->deleteLater();
        });
    }
}

namespace {
// Tries the path form first, then the WMTS names, then x, y and z in that order. If no form
// matches, the outputs are left as they were.
bool parseTile(const QString &target, int &z, int &x, int &y) {
    static const QRegularExpression slash(QStringLiteral("/(\\d+)/(\\d+)/(\\d+)\\.png"));
    if (auto m = slash.match(target); m.hasMatch()) {
        z = m.captured(1).toInt();
        x = m.captured(2).toInt();
        y = m.captured(3).toInt();
        return true;
    }
    // Gives -1 when the parameter is absent, so zoom 0 still counts as found.
    auto num = [&](const char *name) {
        const QRegularExpression re(QStringLiteral("[?&/]%1=(\\d+)").arg(QLatin1String(name)),
                                    QRegularExpression::CaseInsensitiveOption);
        auto m = re.match(target);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    if (num("TILEMATRIX") >= 0) {
        z = num("TILEMATRIX");
        y = num("TILEROW");
        x = num("TILECOL");
    } else {
        // "/vt/lyrs=m&x=1&y=2&z=3": the parameters follow the path without a question mark.
        static const QRegularExpression xyz(QStringLiteral("[&?]x=(\\d+)&y=(\\d+)&z=(\\d+)"));
        auto m = xyz.match(target);
        if (!m.hasMatch())
            return false;
        x = m.captured(1).toInt();
        y = m.captured(2).toInt();
        z = m.captured(3).toInt();
    }
    return z >= 0 && x >= 0 && y >= 0;
}
} // namespace

void TileServer::onReadyRead(QTcpSocket *socket) {
    QByteArray &buf = m_buffers[socket];
    buf += socket->readAll();
    // One read may hold several requests or part of one; an unfinished rest stays in buf for the
    // next read.
    for (;;) {
        const int end = buf.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buf.left(end).split('\n');
        buf.remove(0, end + 4);
        if (lines.isEmpty())
            continue;
        const QList<QByteArray> first = lines.first().trimmed().split(' ');
        Request r;
        r.path = first.size() >= 2 ? QString::fromUtf8(first.at(1)) : QString();
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const int colon = line.indexOf(':');
            if (colon > 0)
                r.headers.insert(QString::fromUtf8(line.left(colon)).toLower(),
                                 QString::fromUtf8(line.mid(colon + 1).trimmed()));
        }
        // The result is not needed: with no match z stays -1, which answer() turns into 404.
        parseTile(r.path, r.z, r.x, r.y);
        m_requests.append(r);
        emit requestReceived();
        if (m_delayMs > 0) {
            // The socket may be deleted during the wait; the guard then reads null and the request
            // counts as aborted.
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(m_delayMs, this, [this, guard, r] {
                if (guard && guard->state() == QAbstractSocket::ConnectedState)
                    answer(guard, r);
                else
                    ++m_aborted;
            });
        } else {
            answer(socket, r);
        }
    }
}

void TileServer::answer(QTcpSocket *socket, const Request &r) {
    int status = m_failureStatus;
    QByteArray body;
    if (status == 0) {
        if (r.z < 0) {
            status = 404;
        } else {
            status = 200;
            body = pngFor(r.z, r.x, r.y);
        }
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error") + "\r\n";
    head += "Content-Type: " + QByteArray(status == 200 ? "image/png" : "text/plain") + "\r\n";
    // The connection stays open, so the client needs this length to find the end of the body.
    head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    head += "Cache-Control: no-store\r\nConnection: keep-alive\r\n\r\n";
    socket->write(head + body);
}

} // namespace testsupport
