/*
 * Opens one tile store for the process and hands out shared ownership of it. init must succeed
 * before the getter returns a store, and both sides meet in the file-level pointer. A changed base
 * folder takes effect only through a new init.
 */
#include "map_cache_util.h"

#include "log_util.h"

#include "map/map_tile_store.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString g_baseOverride;
std::shared_ptr<sv::map::MapTileStore> g_store;
} // namespace

QString MapCacheUtil::cacheDir() {
    const QString base =
        g_baseOverride.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation) : g_baseOverride;
    return base + QStringLiteral("/MapTiles");
}

bool MapCacheUtil::init(QString *error) {
    if (g_store)
        return true;
    const QString dir = cacheDir();
    // mkpath also succeeds on an existing folder, so the second test catches one that cannot be
    // written.
    if (!QDir().mkpath(dir) || !QFileInfo(dir).isWritable()) {
        if (error)
            *error = QStringLiteral("cannot create tile cache folder ") + dir;
        return false;
    }
    // The cache holds only this user's tiles.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    g_store = std::make_shared<sv::map::MapTileStore>(dir);
    const int purged = g_store->purgeExpired();
    if (purged > 0)
        LogUtil::d(QStringLiteral("tile cache: removed %1 expired tiles").arg(purged));
    return true;
}

bool MapCacheUtil::isInitialized() { return g_store != nullptr; }

std::shared_ptr<sv::map::MapTileStore> MapCacheUtil::getCachedTileProvider() {
    LogUtil::d(QStringLiteral("_cacheStore == null=") + (g_store ? QStringLiteral("false") : QStringLiteral("true")));
    return g_store;
}

void MapCacheUtil::setBaseDirOverride(const QString &dir) {
    g_baseOverride = dir;
    // Holders of the old shared pointer keep that store alive, while new callers get null until
    // init runs again.
    g_store.reset();
}
