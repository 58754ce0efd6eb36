/*
 * Keeps tile bodies on disk, each behind a twelve-byte header with a mark and the time of storing.
 * Lookups and the purge read the header through one function, so they agree on what is unreadable.
 * An expired entry stays on disk, unseen by lookups, until it is replaced or purged.
 */
#include "map_tile_store.h"

#include "reactive/scheduler.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <cstring>

namespace sv::map {

namespace {
constexpr char kMagic[4] = {'S', 'V', 'T', '1'};
constexpr int kHeaderSize = 4 + 8;

// Leaves the file just behind the header, so `lookup` can read the rest as the body.
std::optional<int64_t> readStamp(QFile &f) {
    char header[kHeaderSize];
    if (f.read(header, kHeaderSize) != kHeaderSize || std::memcmp(header, kMagic, 4) != 0)
        return std::nullopt;
    int64_t stamp = 0;
    std::memcpy(&stamp, header + 4, 8);
    return stamp;
}
} // namespace

MapTileStore::MapTileStore(QString dir, int64_t maxAgeMs) : m_dir(std::move(dir)), m_maxAgeMs(maxAgeMs) {
    QDir().mkpath(m_dir);
}

QString MapTileStore::fileNameFor(const QString &url) {
    return QString::fromLatin1(QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha256).toHex()) +
           QStringLiteral(".tile");
}

QString MapTileStore::filePathFor(const QString &url) const { return m_dir + QLatin1Char('/') + fileNameFor(url); }

std::optional<QByteArray> MapTileStore::lookup(const QString &url) const {
    QFile f(filePathFor(url));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto stamp = readStamp(f);
    if (!stamp)
        return std::nullopt;
    // An age equal to the limit is still fresh. A stamp from the future, after the clock was set
    // back, gives a negative age and is fresh too.
    const int64_t age = Scheduler::current().nowMs() - *stamp;
    if (age > m_maxAgeMs)
        return std::nullopt;
    return f.readAll();
}

bool MapTileStore::insert(const QString &url, const QByteArray &body) {
    // The data goes to a temporary file that replaces the entry on commit, so a failed write
    // leaves the old entry in place.
    QSaveFile f(filePathFor(url));
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const int64_t stamp = Scheduler::current().nowMs();
    char header[kHeaderSize];
    std::memcpy(header, kMagic, 4);
    std::memcpy(header + 4, &stamp, 8);
    if (f.write(header, kHeaderSize) != kHeaderSize || f.write(body) != body.size())
        return false;
    return f.commit();
}

int MapTileStore::purgeExpired() {
    QDir d(m_dir);
    int removed = 0;
    const int64_t now = Scheduler::current().nowMs();
    const QStringList files = d.entryList({QStringLiteral("*.tile")}, QDir::Files);
    for (const QString &name : files) {
        QFile f(d.filePath(name));
        // A file that cannot be opened counts as expired.
        bool expired = true;
        if (f.open(QIODevice::ReadOnly)) {
            const auto stamp = readStamp(f);
            expired = !stamp || now - *stamp > m_maxAgeMs;
            // Some platforms refuse to remove an open file.
            f.close();
        }
        if (expired && f.remove())
            ++removed;
    }
    return removed;
}

int MapTileStore::entryCount() const {
    return static_cast<int>(QDir(m_dir).entryList({QStringLiteral("*.tile")}, QDir::Files).size());
}

} // namespace sv::map
