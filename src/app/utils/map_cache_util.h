#pragma once

#include <QString>

#include <memory>

namespace sv::map {
class MapTileStore;
}

// The single on-disk tile cache of the process, folder "MapTiles" in the application's private
// cache folder. Entries up to 30 days old are served without a request; expired ones are purged
// when the store opens.
class MapCacheUtil {
public:
    // Creates the cache folder and the store once (a second call keeps the first store).
    // Returns false with a reason when the folder cannot be created.
    static bool init(QString *error = nullptr);
    static QString cacheDir();
    static bool isInitialized();
    // The store every tile layer fetches through, or none before init (tiles are then fetched
    // without caching). Logs "_cacheStore == null=" with "true" or "false" on every call.
    static std::shared_ptr<sv::map::MapTileStore> getCachedTileProvider();
    // Tests: use another base folder; empty restores the per-user cache folder. Drops the store.
    static void setBaseDirOverride(const QString &dir);
};
