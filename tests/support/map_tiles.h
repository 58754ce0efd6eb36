#pragma once

#include "utils/storage_util.h"

#include <QString>

namespace testenv {

// Points every map tile source of the store at one address: the loopback tile server, or by
// default a closed loopback port, so that no test program reaches the internet (its name server
// included) for map tiles.
inline void mapTilesFrom(const QString &url = QString()) {
    const QString to = url.isEmpty() ? QStringLiteral("http://127.0.0.1:9") : url;
    for (const char *key : {"map_wmts_url", "map_street_url", "map_street_mirror_url", "map_topo_url"})
        StorageUtil::setString(QString::fromLatin1(key), to);
}

} // namespace testenv
