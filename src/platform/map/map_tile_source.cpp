/*
 * Works out the User-Agent of a layer's requests and compares layer descriptions.
 */
#include "map_tile_source.h"

namespace sv::map {

QString MapTileSource::productToken() { return QStringLiteral("SkyvaneMap/1.0"); }

QString MapTileSource::userAgent() const {
    // The first header of that name in any letter case wins, even if its text is empty.
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        if (it.key().compare(QLatin1String("User-Agent"), Qt::CaseInsensitive) == 0)
            return it.value().toString();
    if (userAgentPackage.isEmpty())
        return productToken();
    return productToken() + QStringLiteral(" (") + userAgentPackage + QLatin1Char(')');
}

bool MapTileSource::operator==(const MapTileSource &o) const {
    // Stores compare by pointer: two stores on one directory count as different.
    return urlTemplate == o.urlTemplate && subdomains == o.subdomains && minZoom == o.minZoom && maxZoom == o.maxZoom &&
           headers == o.headers && userAgentPackage == o.userAgentPackage && name == o.name && store == o.store;
}

} // namespace sv::map
