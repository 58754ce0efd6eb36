#pragma once

#include <QString>

// The single on-disk tile cache, folder "MapTiles" in the application's private cache folder.
class MapCacheUtil {
public:
    // Creates the cache folder. Returns false with a reason when it cannot be created.
    static bool init(QString *error = nullptr);
    static QString cacheDir();
    static bool isInitialized();
    // Tests: use another base folder; empty restores the per-user cache folder.
    static void setBaseDirOverride(const QString &dir);
};
