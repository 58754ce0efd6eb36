#pragma once

#include "location_util.h"
#include "map_source.h"

#include "map/map_controller.h"
#include "map/map_tile_source.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// Where the tiles come from. Every address, the WMTS access token and the Referer are settings
// (keys below) so that no key lives in the code; an unset token leaves the WMTS layers blank.
struct MapServerSettings {
    QString wmtsUrl;         // "map_wmts_url": scheme and host with "{s}" (subdomains "0".."7")
    QString streetUrl;       // "map_street_url": street and image server, public host
    QString streetMirrorUrl; // "map_street_mirror_url": the same paths, used for a Chinese interface
    QString topoUrl;         // "map_topo_url": topographic server
    QString wmtsToken;       // "map_wmts_token": 32 lowercase hex digits; no default
    QString referer;         // "map_topo_referer": Referer sent to the topographic server

    static MapServerSettings defaults();
    // The settings store's values, the defaults where a key is absent.
    static MapServerSettings load();
};

// What the layer builders depend on besides the settings: the interface language code.
struct MapLayerContext {
    MapServerSettings servers;
    QString languageCode; // "zh" picks the mirror; empty (no locale) the public host

    // Settings from the store and the current interface language.
    static MapLayerContext current();
};

// The running distances of a growing track: O(1) per appended point. The total is the sum of
// the unrounded legs; both are rounded to whole metres only for display.
class TrackDistance {
public:
    void clear();
    void append(const LatLng &p);
    int pointCount() const { return m_count; }
    double totalMetres() const { return m_total; }
    double straightMetres() const;
    QString totalText() const;
    QString straightText() const;

private:
    int m_count = 0;
    LatLng m_first{};
    LatLng m_last{};
    double m_total = 0.0;
};

// Map operations shared by the flight screen, the mission planner and flight playback.
// Also a QML singleton "MapUtil" (module Skyvane.Core) for the layer table.
class MapUtil : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using MapTileSource = sv::map::MapTileSource;
    using MapController = sv::map::MapController;

    explicit MapUtil(QObject *parent = nullptr) : QObject(parent) {}

    // Tile layers, bottom first, for a map source and the vector flag.
    static QList<MapTileSource> buildMapLayersForSource(MapSource source, bool useVector);
    static QList<MapTileSource> buildMapLayersForSource(MapSource source, bool useVector, const MapLayerContext &ctx);
    // The zoom range the map allows for a source (1-18, 3-20, 1-15).
    static std::pair<int, int> zoomRangeFor(MapSource source);

    static MapTileSource createVectorTileLayer(const MapLayerContext &ctx = MapLayerContext::current());
    static MapTileSource createLabelTileLayer(const MapLayerContext &ctx = MapLayerContext::current());
    static MapTileSource createImageTileLayer(const MapLayerContext &ctx = MapLayerContext::current());
    static MapTileSource createImageLabelTileLayer(const MapLayerContext &ctx = MapLayerContext::current());
    static MapTileSource createGoogleVectorTileLayer(const MapLayerContext &ctx = MapLayerContext::current());
    static MapTileSource createGoogleSatelliteTileLayer(const MapLayerContext &ctx = MapLayerContext::current());
    static MapTileSource createOpenTopoMapTileLayer(const MapLayerContext &ctx = MapLayerContext::current());

    static MapController *createMapController(QObject *parent = nullptr);
    // 800 ms ease-in-out move of centre and zoom on the scheduler seam, tied to `clock` (the
    // animation stops with it); ends with an exact move to target and zoom. A new call on the
    // same controller replaces a running one. A camera not yet shown moves at once.
    static void moveToPosition(MapController *controller, const LatLng &target, QObject *clock, double zoom);
    static constexpr int kMoveDurationMs = 800;

    // Geodesic distance on WGS-84 in metres; not-a-number or infinite gives 0.
    static double distanceMetres(const LatLng &a, const LatLng &b);
    static QString calculateTrackDistance(const QList<LatLng> &points);
    static QString calculateTotalDistance(const QList<LatLng> &points);
    static QString formatKilometers(double metres);

    // QML: list of MapTileSource for MapTileLayer.source (a Repeater model).
    Q_INVOKABLE QVariantList layersForSource(int source, bool useVector) const;
    Q_INVOKABLE int minZoomFor(int source) const;
    Q_INVOKABLE int maxZoomFor(int source) const;
};
