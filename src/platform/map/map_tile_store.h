#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace sv::map {

// The on-disk tile store: one file per tile URL, named by the SHA-256 of the URL (the URL itself
// may carry an access token and is never written anywhere). A file holds a small header with the
// time it was stored, then the response body. An entry up to `maxAgeMs` old is served as it is,
// whatever caching headers the server sent; older entries count as absent and are replaced by the
// next fetch. Time comes from the scheduler seam (sv::Scheduler::current().nowMs()).
// Used on the GUI thread only.
class MapTileStore {
public:
    static constexpr int64_t kDefaultMaxAgeMs = 30LL * 24 * 3600 * 1000; // 2,592,000 s

    explicit MapTileStore(QString dir, int64_t maxAgeMs = kDefaultMaxAgeMs);

    const QString &dir() const { return m_dir; }
    int64_t maxAgeMs() const { return m_maxAgeMs; }

    // The stored body when present and fresh.
    std::optional<QByteArray> lookup(const QString &url) const;
    // Stores (or replaces) a body, stamped with the current time. False when the disk refused.
    bool insert(const QString &url, const QByteArray &body);
    // Deletes expired and unreadable entries; returns how many were removed.
    int purgeExpired();
    // Number of entry files (tests, diagnostics).
    int entryCount() const;

    static QString fileNameFor(const QString &url);
    QString filePathFor(const QString &url) const;

private:
    QString m_dir;
    int64_t m_maxAgeMs;
};

} // namespace sv::map
