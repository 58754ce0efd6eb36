#pragma once

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

namespace sv::map {

class MapTileStore;

// One raster tile layer's description: where its tiles come from and which levels it has.
// A value type: lists of these go to QML and into MapTileLayer.source.
class MapTileSource {
    Q_GADGET
    // URL with {x} {y} {z} and optionally {s}. Empty: the layer stays blank and requests nothing.
    Q_PROPERTY(QString urlTemplate MEMBER urlTemplate)
    Q_PROPERTY(QStringList subdomains MEMBER subdomains)
    // Levels the server has. Below minZoom the layer is not drawn; deeper than maxZoom its last
    // level is drawn scaled up.
    Q_PROPERTY(int minZoom MEMBER minZoom)
    Q_PROPERTY(int maxZoom MEMBER maxZoom)
    // Extra request headers (name -> text). A "User-Agent" here replaces the default one.
    Q_PROPERTY(QVariantMap headers MEMBER headers)
    // Application id put into the default User-Agent: "<product token> (<id>)".
    Q_PROPERTY(QString userAgentPackage MEMBER userAgentPackage)
    // A short name for logs (never the URL: it may carry an access token).
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(bool cached READ isCached)

public:
    // The map component's own product token, the first word of every default User-Agent.
    static QString productToken();

    QString urlTemplate;
    QStringList subdomains;
    int minZoom = 0;
    int maxZoom = 19;
    QVariantMap headers;
    QString userAgentPackage;
    QString name;
    // Disk store the tiles go through; none: fetched from the network without caching.
    std::shared_ptr<MapTileStore> store;

    bool isCached() const { return store != nullptr; }
    // The User-Agent the requests carry: the layer's own header, else the default one.
    QString userAgent() const;
    bool operator==(const MapTileSource &o) const;
};

} // namespace sv::map

Q_DECLARE_METATYPE(sv::map::MapTileSource)
