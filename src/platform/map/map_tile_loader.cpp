/*
 * Turns the list of tiles a view wants into decoded images. A `want` call drops what is no longer
 * wanted, then sends each remaining tile either to the decoder with its stored body or to the
 * queue, from which requests start up to the limit. A finished download goes to the same decoder,
 * which works on the global thread pool and reports back on the loader's thread. The loader is
 * idle when nothing is queued, running or decoding.
 */
#include "map_tile_loader.h"

#include "map_tile_store.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QFutureWatcher>
#include <QPromise>
#include <QSet>
#include <QThreadPool>

#include <memory>

Q_LOGGING_CATEGORY(lcMapTiles, "skyvane.map.tiles", QtWarningMsg)

namespace sv::map {

QImage drawableTile(const QImage &decoded) {
    if (!decoded.hasAlphaChannel())
        return decoded.convertToFormat(QImage::Format_RGB32);
    // After this conversion each pixel is 32 bits wide, whatever format the file decoded to, so a
    // row can be read as QRgb.
    QImage argb = decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(row[x]) != 255)
                return argb;
    }
    // Saved with an alpha channel it does not use: drawn as an opaque picture.
    return argb.convertToFormat(QImage::Format_RGB32);
}

namespace {
// The layer's name for the log: never the URL, which may carry an access token.
QString layerName(const TileRequest &r) {
    return r.source && !r.source->name.isEmpty() ? r.source->name : QStringLiteral("tiles");
}
} // namespace

void MapTileLoader::drop(QNetworkReply *reply) {
    reply->disconnect(this);
    // A reply that already failed (a refused connection) is over: aborting it again only makes
    // Qt complain that its error was reported twice.
    if (reply->error() == QNetworkReply::NoError && !reply->isFinished())
        reply->abort();
    reply->deleteLater();
}

MapTileLoader::MapTileLoader(QObject *parent) : QObject(parent), m_net(new QNetworkAccessManager(this)) {
    // Redirects are followed, but never from https to http.
    m_net->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    connect(m_net, &QNetworkAccessManager::finished, this, &MapTileLoader::finished);
}

MapTileLoader::~MapTileLoader() { cancelAll(); }

void MapTileLoader::want(const std::vector<TileRequest> &requests) {
    const bool wasIdle = isIdle();
    QSet<TileKey> &wanted = m_wanted;
    wanted.clear();
    wanted.reserve(static_cast<qsizetype>(requests.size()));
    for (const TileRequest &r : requests)
        wanted.insert(r.key);
    // Abort requests that left the view.
    for (auto it = m_running.begin(); it != m_running.end();) {
        if (!wanted.contains(it.key())) {
            // The reply leaves both tables before the abort, because an abort can report the reply
            // as finished at once and `finished` must then find nothing under it.
            QNetworkReply *reply = it.value();
            it = m_running.erase(it);
            m_byReply.remove(reply);
            drop(reply);
        } else {
            ++it;
        }
    }
    // The queue is rebuilt rather than edited, so its order is this call's order of importance.
    // Tiles already running or decoding go on untouched.
    m_queue.clear();
    for (const TileRequest &r : requests) {
        if (m_running.contains(r.key) || m_decoding.contains(r.key))
            continue;
        if (r.source && r.source->store) {
            if (auto body = r.source->store->lookup(r.url)) {
                decode(r, *body, true);
                continue;
            }
        }
        m_queue.push_back(r);
    }
    pump();
    if (wasIdle != isIdle())
        emit idleChanged();
}

void MapTileLoader::cancelAll() {
    const bool wasIdle = isIdle();
    m_queue.clear();
    for (QNetworkReply *reply : std::as_const(m_running)) {
        drop(reply);
    }
    m_running.clear();
    m_byReply.clear();
    m_decoding.clear(); // their results are dropped as they come
    m_wanted.clear();
    if (!wasIdle)
        emit idleChanged();
}

void MapTileLoader::pump() {
    // `finished` calls this again after each request, so the number in flight stays at the limit
    // while anything is queued.
    while (m_running.size() < m_maxConcurrent && !m_queue.empty()) {
        TileRequest r = std::move(m_queue.front());
        m_queue.pop_front();
        start(r);
    }
}

void MapTileLoader::start(const TileRequest &r) {
    QNetworkRequest req{QUrl(r.url)};
    // Qt's own cache is bypassed for reading and writing; only the layer's store decides what is
    // kept and for how long.
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // Twenty seconds without data end the request with an error, which frees its slot through
    // `finished`.
    req.setTransferTimeout(20000);
    if (r.source) {
        req.setHeader(QNetworkRequest::UserAgentHeader, r.source->userAgent());
        for (auto it = r.source->headers.cbegin(); it != r.source->headers.cend(); ++it) {
            // userAgent() has already taken this entry into account, whatever the case of its
            // name.
            if (it.key().compare(QLatin1String("User-Agent"), Qt::CaseInsensitive) == 0)
                continue;
            req.setRawHeader(it.key().toUtf8(), it.value().toString().toUtf8());
        }
    }
    QNetworkReply *reply = m_net->get(req);
    ++m_networkRequests;
    m_running.insert(r.key, reply);
    m_byReply.insert(reply, r);
}

void MapTileLoader::finished(QNetworkReply *reply) {
    reply->deleteLater();
    auto found = m_byReply.find(reply);
    if (found == m_byReply.end())
        return; // aborted
    // Copied, because the erase below destroys the table's own value.
    const TileRequest r = found.value();
    m_byReply.erase(found);
    m_running.remove(r.key);

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Without an HTTP answer the status reads as 0. An answer such as 204 is no error for Qt but
    // has no picture, so it fails here too.
    if (reply->error() == QNetworkReply::NoError && status == 200) {
        decode(r, reply->readAll(), false);
    } else {
        qCDebug(lcMapTiles).noquote() << "tile failed" << layerName(r) << r.key.z << r.key.x << r.key.y << "status"
                                      << status;
        emit tileFailed(r.key);
    }
    pump();
    if (isIdle())
        emit idleChanged();
}

void MapTileLoader::decode(const TileRequest &r, const QByteArray &body, bool stored) {
    // Tells this decoding from an earlier one of the same tile: if job 7 is cancelled and the tile
    // starts again as job 8, the late result of 7 does not match and is dropped.
    const quint64 job = ++m_nextJob;
    m_decoding.insert(r.key, job);
    auto promise = std::make_shared<QPromise<QImage>>();
    auto *watcher = new QFutureWatcher<QImage>(this);
    // The watcher goes with the loader: a result that arrives after it is dropped, and the
    // decoding itself touches nothing of the loader's.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, r, job, body, stored] {
        const QImage image = watcher->future().resultCount() > 0 ? watcher->future().result() : QImage();
        watcher->deleteLater();
        decoded(r, job, image, body, stored);
    });
    // Set after the connection above, so the finish signal cannot be missed.
    watcher->setFuture(promise->future());
    promise->start();
    // The application's pool: the application waits for it as it ends, so no decoding outlives
    // the image plug-ins it needs.
    QThreadPool::globalInstance()->start([promise, body] {
        QImage image;
        // A body that is no image gives a null image, which is how `decoded` recognises the
        // failure.
        promise->addResult(image.loadFromData(body) ? drawableTile(image) : QImage());
        promise->finish();
    });
}

void MapTileLoader::decoded(const TileRequest &r, quint64 job, const QImage &image, const QByteArray &body,
                            bool stored) {
    const auto it = m_decoding.constFind(r.key);
    if (it == m_decoding.cend() || *it != job)
        return; // cancelled meanwhile
    m_decoding.erase(it);
    if (!image.isNull()) {
        // Only downloaded bodies are written, and only once they have decoded, so an error page
        // sent with status 200 never enters the store.
        if (stored)
            ++m_storeHits;
        else if (r.source && r.source->store)
            r.source->store->insert(r.url, body);
        emit tileReady(r.key, image);
    } else if (stored) {
        // An entry that no longer decodes: fetched again while the tile is still wanted.
        if (m_wanted.contains(r.key) && !m_running.contains(r.key)) {
            // Goes straight to the queue, past the store lookup. The next body counts as
            // downloaded, so a second failure ends in tileFailed and not in a loop.
            m_queue.push_back(r);
            pump();
        }
    } else {
        qCDebug(lcMapTiles).noquote() << "tile failed" << layerName(r) << r.key.z << r.key.x << r.key.y
                                      << "not an image";
        emit tileFailed(r.key);
    }
    if (isIdle())
        emit idleChanged();
}

} // namespace sv::map
