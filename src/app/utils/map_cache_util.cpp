#include "map_cache_util.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString g_baseOverride;
bool g_initialized = false;
} // namespace

QString MapCacheUtil::cacheDir() {
    const QString base =
        g_baseOverride.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::CacheLocation) : g_baseOverride;
    return base + QStringLiteral("/MapTiles");
}

bool MapCacheUtil::init(QString *error) {
    const QString dir = cacheDir();
    if (!QDir().mkpath(dir) || !QFileInfo(dir).isWritable()) {
        if (error)
            *error = QStringLiteral("cannot create tile cache folder ") + dir;
        g_initialized = false;
        return false;
    }
    // The cache holds only this user's tiles.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    g_initialized = true;
    return true;
}

bool MapCacheUtil::isInitialized() { return g_initialized; }

void MapCacheUtil::setBaseDirOverride(const QString &dir) {
    g_baseOverride = dir;
    g_initialized = false;
}
