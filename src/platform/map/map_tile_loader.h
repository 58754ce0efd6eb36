#pragma once

#include "map_tile_source.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>

#include <deque>
#include <memory>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace sv::map {

struct TileKey {
    quint32 layer = 0; // id of the layer within its view
    int z = 0, x = 0, y = 0;
    bool operator==(const TileKey &) const = default;
};
inline size_t qHash(const TileKey &k, size_t seed = 0) {
    return ::qHash(quint64(k.layer) << 40 ^ quint64(k.z) << 34 ^ quint64(quint32(k.x)) << 17 ^ quint64(quint32(k.y)),
                   seed);
}

// A decoded tile in the form it is drawn in: opaque (RGB32) when every pixel is, so the scene
// graph draws it without blending and hides what lies under it; premultiplied ARGB otherwise.
QImage drawableTile(const QImage &decoded);

struct TileRequest {
    TileKey key;
    QString url; // filled URL; never logged
    std::shared_ptr<const MapTileSource> source;
};

// Fetches the tiles one view wants: through the layer's disk store when it has one (a fresh
// entry answers without a request), else straight from the network. Only the tiles of the last
// `want` call are fetched: queued ones no longer wanted are dropped and requests in flight for
// them are aborted. At most `maxConcurrent` requests run at once. Logs name the layer and the
// tile, never the URL.
class MapTileLoader : public QObject {
    Q_OBJECT
public:
    explicit MapTileLoader(QObject *parent = nullptr);
    ~MapTileLoader() override;

    void setMaxConcurrent(int n) { m_maxConcurrent = n > 0 ? n : 1; }
    int maxConcurrent() const { return m_maxConcurrent; }

    // The tiles wanted now, most important first. Tiles found fresh in a store are decoded off
    // this thread, as are downloaded ones, and reported (tileReady) when done: decoding a screen
    // of tiles at once would hold the window up for several frames.
    void want(const std::vector<TileRequest> &requests);
    // Drops everything (the view goes away or its layers change).
    void cancelAll();

    int inFlight() const { return static_cast<int>(m_running.size()); }
    int queued() const { return static_cast<int>(m_queue.size()); }
    bool isIdle() const { return m_running.isEmpty() && m_queue.empty() && m_decoding.isEmpty(); }
    // Totals since creation (diagnostics, tests).
    int networkRequests() const { return m_networkRequests; }
    int storeHits() const { return m_storeHits; }

signals:
    void tileReady(const sv::map::TileKey &key, const QImage &image);
    void tileFailed(const sv::map::TileKey &key);
    void idleChanged();

private:
    // Stops a request that is no longer wanted and lets its reply go.
    void drop(QNetworkReply *reply);
    void pump();
    void start(const TileRequest &r);
    void finished(QNetworkReply *reply);
    // Decodes `body` on the decoding threads; `stored`: it came from the request's store.
    void decode(const TileRequest &r, const QByteArray &body, bool stored);
    void decoded(const TileRequest &r, quint64 job, const QImage &image, const QByteArray &body, bool stored);

    QNetworkAccessManager *m_net;
    std::deque<TileRequest> m_queue;
    QHash<TileKey, QNetworkReply *> m_running;
    QHash<QNetworkReply *, TileRequest> m_byReply;
    QHash<TileKey, quint64> m_decoding; // tile -> its decoding job
    QSet<TileKey> m_wanted;             // the last `want`
    quint64 m_nextJob = 0;
    int m_maxConcurrent = 6;
    int m_networkRequests = 0;
    int m_storeHits = 0;
};

} // namespace sv::map

Q_DECLARE_METATYPE(sv::map::TileKey)
