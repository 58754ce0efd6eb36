/*
 * Turns a map source and the stored server settings into tile layer descriptions, animates the map
 * camera and measures tracks. Settings and language are gathered into a context first, and the
 * layer builders read only that context plus the shared tile cache. Camera moves run as child
 * objects of the controller, which is how a new move finds and replaces an older one. Track texts
 * go through one accumulator or one straight-line measurement, then through a common kilometre
 * format.
 */
#include "map_util.h"
#include "number_format_util.h"

#include "log_util.h"
#include "map_cache_util.h"
#include "storage_util.h"
#include "translations/app_translations.h"

#include "reactive/scheduler.h"

#include <GeographicLib/Geodesic.hpp>

#include <QEasingCurve>
#include <QPointer>

#include <cmath>

namespace {
const QString kAppId = QStringLiteral("com.vantrel.skyvane");
// Only %1 is filled in here, by QString::arg with the layer name. The {z}, {y} and {x} marks stay
// in the template for each tile, and the token is appended last, directly after "tk=".
const QString kWmtsQuery = QStringLiteral("/wmts?SERVICE=WMTS&REQUEST=GetTile&VERSION=1.0.0&LAYER=%1&STYLE=default"
                                          "&TILEMATRIXSET=w&FORMAT=tiles&TILEMATRIX={z}&TILEROW={y}&TILECOL={x}&tk=");

// Paths are joined with their own leading slash, so a configured "host//" must become "host" to
// avoid doubled slashes. An empty string stays empty.
QString trimmedBase(QString url) {
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

sv::map::MapTileSource baseLayer(const QString &name, int minZoom, int maxZoom) {
    sv::map::MapTileSource s;
    s.name = name;
    s.minZoom = minZoom;
    s.maxZoom = maxZoom;
    s.userAgentPackage = kAppId;
    // The store is captured when the layer is built. A layer built before MapCacheUtil::init keeps
    // a null store even after init succeeds, so it has to be rebuilt to use the cache.
    s.store = MapCacheUtil::getCachedTileProvider();
    return s;
}

sv::map::MapTileSource wmtsLayer(const MapLayerContext &ctx, const QString &path, const QString &layer) {
    sv::map::MapTileSource s = baseLayer(QStringLiteral("wmts-") + layer, 1, 18);
    if (ctx.servers.wmtsToken.isEmpty()) {
        // One line per process; the layer stays blank (no template, no requests).
        static bool told = false;
        if (!told) {
            told = true;
            LogUtil::w(
                QStringLiteral("map: no WMTS access token set (setting \"map_wmts_token\"); WMTS layers stay blank"));
        }
        return s;
    }
    s.subdomains = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                    QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("7")};
    // The token is joined on after arg has run, so a percent sign in it is never taken for a
    // placeholder.
    s.urlTemplate =
        trimmedBase(ctx.servers.wmtsUrl) + QLatin1Char('/') + path + kWmtsQuery.arg(layer) + ctx.servers.wmtsToken;
    return s;
}

QString streetHost(const MapLayerContext &ctx) {
    return trimmedBase(ctx.languageCode == QLatin1String("zh") ? ctx.servers.streetMirrorUrl : ctx.servers.streetUrl);
}

QString str(const char *key, const QString &fallback) {
    return StorageUtil::getString(QString::fromLatin1(key), fallback);
}
} // namespace

// ---- settings ----

MapServerSettings MapServerSettings::defaults() {
    MapServerSettings s;
    s.wmtsUrl = QStringLiteral("https://t{s}.tianditu.gov.cn");
    s.streetUrl = QStringLiteral("https://mt1.google.com");
    s.streetMirrorUrl = QStringLiteral("https://mt1.google.cn");
    s.topoUrl = QStringLiteral("https://tile.opentopomap.org");
    s.referer = QStringLiteral("https://www.vantrel.com/");
    return s;
}

MapServerSettings MapServerSettings::load() {
    const MapServerSettings d = defaults();
    MapServerSettings s;
    s.wmtsUrl = str("map_wmts_url", d.wmtsUrl);
    s.streetUrl = str("map_street_url", d.streetUrl);
    s.streetMirrorUrl = str("map_street_mirror_url", d.streetMirrorUrl);
    s.topoUrl = str("map_topo_url", d.topoUrl);
    // Trimming removes blanks or a line break picked up when the token was pasted. A token of
    // blanks only becomes empty and counts as unset in wmtsLayer.
    s.wmtsToken = str("map_wmts_token", QString()).trimmed();
    s.referer = str("map_topo_referer", d.referer);
    return s;
}

MapLayerContext MapLayerContext::current() {
    MapLayerContext c;
    c.servers = MapServerSettings::load();
    const AppTranslations &t = AppTranslations::instance();
    if (t.hasLocale())
        c.languageCode = QLocale::languageToCode(t.locale().language());
    return c;
}

// ---- layers ----

QList<sv::map::MapTileSource> MapUtil::buildMapLayersForSource(MapSource source, bool useVector) {
    return buildMapLayersForSource(source, useVector, MapLayerContext::current());
}

// List order is drawing order, so the label layer must follow its base layer. The other two
// sources give a single layer, and the topographic one ignores useVector. A value outside the enum
// falls through to an empty list.
QList<sv::map::MapTileSource> MapUtil::buildMapLayersForSource(MapSource source, bool useVector,
                                                               const MapLayerContext &ctx) {
    switch (source) {
        case MapSource::tianditu:
            if (useVector)
                return {createVectorTileLayer(ctx), createLabelTileLayer(ctx)};
            return {createImageTileLayer(ctx), createImageLabelTileLayer(ctx)};
        case MapSource::google:
            return {useVector ? createGoogleVectorTileLayer(ctx) : createGoogleSatelliteTileLayer(ctx)};
        case MapSource::opentopomap: return {createOpenTopoMapTileLayer(ctx)};
    }
    return {};
}

// These pairs repeat the limits that the layer builders pass to baseLayer. Change both together,
// or the camera could reach zoom levels for which the layer has no tiles.
std::pair<int, int> MapUtil::zoomRangeFor(MapSource source) {
    switch (source) {
        case MapSource::tianditu: return {1, 18};
        case MapSource::google: return {3, 20};
        case MapSource::opentopomap: return {1, 15};
    }
    return {1, 18};
}

sv::map::MapTileSource MapUtil::createVectorTileLayer(const MapLayerContext &ctx) {
    return wmtsLayer(ctx, QStringLiteral("vec_w"), QStringLiteral("vec"));
}
sv::map::MapTileSource MapUtil::createLabelTileLayer(const MapLayerContext &ctx) {
    return wmtsLayer(ctx, QStringLiteral("cva_w"), QStringLiteral("cva"));
}
sv::map::MapTileSource MapUtil::createImageTileLayer(const MapLayerContext &ctx) {
    return wmtsLayer(ctx, QStringLiteral("img_w"), QStringLiteral("img"));
}
sv::map::MapTileSource MapUtil::createImageLabelTileLayer(const MapLayerContext &ctx) {
    return wmtsLayer(ctx, QStringLiteral("cia_w"), QStringLiteral("cia"));
}

sv::map::MapTileSource MapUtil::createGoogleVectorTileLayer(const MapLayerContext &ctx) {
    MapTileSource s = baseLayer(QStringLiteral("street"), 3, 20);
    // Unlike the satellite layer, the street layer asks for the same "m" tiles from either host;
    // only the host depends on the language.
    s.urlTemplate = streetHost(ctx) + QStringLiteral("/vt/lyrs=m&x={x}&y={y}&z={z}");
    return s;
}

sv::map::MapTileSource MapUtil::createGoogleSatelliteTileLayer(const MapLayerContext &ctx) {
    MapTileSource s = baseLayer(QStringLiteral("satellite"), 3, 20);
    // The mirror has plain satellite images; the public host the hybrid (images with labels).
    const QString layer = ctx.languageCode == QLatin1String("zh") ? QStringLiteral("s") : QStringLiteral("y");
    s.urlTemplate = streetHost(ctx) + QStringLiteral("/vt/lyrs=") + layer + QStringLiteral("&x={x}&y={y}&z={z}");
    return s;
}

sv::map::MapTileSource MapUtil::createOpenTopoMapTileLayer(const MapLayerContext &ctx) {
    MapTileSource s = baseLayer(QStringLiteral("topo"), 1, 15);
    s.urlTemplate = trimmedBase(ctx.servers.topoUrl) + QStringLiteral("/{z}/{x}/{y}.png");
    s.headers.insert(QStringLiteral("User-Agent"), QStringLiteral("Orvandel/1.0"));
    // An empty referer leaves the header out instead of sending it blank.
    if (!ctx.servers.referer.isEmpty())
        s.headers.insert(QStringLiteral("Referer"), ctx.servers.referer);
    return s;
}

// A number that matches no source, such as -1 or 7, is shown as the google source. The upper test
// relies on opentopomap staying the last enum value. Each layer is wrapped in a QVariant so that
// QML can use the list as a model.
QVariantList MapUtil::layersForSource(int source, bool useVector) const {
    QVariantList out;
    if (source < 0 || source > static_cast<int>(MapSource::opentopomap))
        source = static_cast<int>(MapSource::google);
    for (const MapTileSource &s : buildMapLayersForSource(static_cast<MapSource>(source), useVector))
        out.append(QVariant::fromValue(s));
    return out;
}

int MapUtil::minZoomFor(int source) const {
    return zoomRangeFor(static_cast<MapSource>(std::clamp(source, 0, 2))).first;
}
int MapUtil::maxZoomFor(int source) const {
    return zoomRangeFor(static_cast<MapSource>(std::clamp(source, 0, 2))).second;
}

// ---- camera ----

sv::map::MapController *MapUtil::createMapController(QObject *parent) { return new MapController(parent); }

namespace {
// One running camera animation; a child of its controller, gone when it ends.
class MoveAnimation : public QObject {
public:
    // Being a child of the controller, the animation is destroyed with it and cannot outlive the
    // pointer it moves. The start point is the camera's present state, so an animation that
    // replaces another continues from where that one stopped. The object name is the key
    // moveToPosition searches for.
    MoveAnimation(sv::map::MapController *c, LatLng target, double zoom)
        : QObject(c), m_controller(c), m_target(target), m_zoom(zoom) {
        setObjectName(QStringLiteral("moveToPosition"));
        m_curve = QEasingCurve(QEasingCurve::BezierSpline);
        // Two inner control points and the end point (1, 1) form one symmetric ease-in-out
        // segment.
        m_curve.addCubicBezierSegment(QPointF(0.42, 0.0), QPointF(0.58, 1.0), QPointF(1.0, 1.0));
        m_from = c->center();
        m_fromZoom = c->zoom();
    }
    void start(QObject *clock) {
        auto &s = sv::Scheduler::current();
        m_start = s.nowMs();
        m_timer = s.periodic(16, clock, [this] { step(); });
        // Losing the clock still puts the camera on its target. The animation is the context
        // object, so the connection disappears with it.
        connect(clock, &QObject::destroyed, this, [this] { dismiss(); });
    }
    // Stops without the final move (replaced by a newer animation).
    void drop() {
        // deleteLater acts only once the event loop runs, so the flag keeps a late tick or the
        // clock's destruction from moving the camera in the meantime.
        m_done = true;
        m_timer.cancel();
        deleteLater();
    }
    void dismiss() {
        if (m_done)
            return; // deleteLater may not have run yet
        // Set before the final move so that a step or dismiss reached from inside that move
        // returns at once.
        m_done = true;
        m_timer.cancel();
        m_controller->move(sv::map::GeoPoint{m_target.latitude, m_target.longitude}, m_zoom);
        deleteLater();
    }

private:
    void step() {
        if (m_done)
            return;
        // Progress follows elapsed time, not the number of ticks, so late ticks make bigger steps
        // instead of a longer animation. After 400 of 800 ms f is 0.5 and the curve gives about
        // 0.5, so a move from latitude 10 to 20 stands near 15. A tick at 816 ms is capped at 1.0
        // and ends the move.
        const double f = std::min(1.0, double(sv::Scheduler::current().nowMs() - m_start) / MapUtil::kMoveDurationMs);
        if (f >= 1.0) {
            // The last step goes through dismiss, which uses the target itself and so leaves no
            // interpolation error.
            dismiss();
            return;
        }
        const double e = m_curve.valueForProgress(f);
        m_controller->move(sv::map::GeoPoint{m_from.lat + (m_target.latitude - m_from.lat) * e,
                                             m_from.lon + (m_target.longitude - m_from.lon) * e},
                           m_fromZoom + (m_zoom - m_fromZoom) * e);
    }
    sv::map::MapController *m_controller;
    LatLng m_target;
    double m_zoom;
    sv::map::GeoPoint m_from;
    double m_fromZoom;
    QEasingCurve m_curve;
    int64_t m_start = 0;
    sv::TimerHandle m_timer;
    bool m_done = false;
};
} // namespace

void MapUtil::moveToPosition(MapController *controller, const LatLng &target, QObject *clock, double zoom) {
    if (!controller)
        return;
    // Running animations are dropped before anything else, because an old one would pull the
    // camera away again at its next tick, even after an immediate move. drop only schedules the
    // deletion, so the dropped child stays in the list during the loop. The cast rejects a foreign
    // child that happens to have the same name.
    for (QObject *child : controller->children())
        if (child->objectName() == QLatin1String("moveToPosition") && dynamic_cast<MoveAnimation *>(child))
            static_cast<MoveAnimation *>(child)->drop();
    if (!controller->isReady() || !clock) {
        LogUtil::d(QStringLiteral("地图动画错误: ") +
                   (clock ? QStringLiteral("map not shown yet") : QStringLiteral("no clock source")));
        controller->move(sv::map::GeoPoint{target.latitude, target.longitude}, zoom);
        return;
    }
    // Not stored anywhere: the controller owns it, and it deletes itself when finished or
    // replaced.
    auto *anim = new MoveAnimation(controller, target, zoom);
    anim->start(clock);
}

// ---- distances ----

double MapUtil::distanceMetres(const LatLng &a, const LatLng &b) {
    double s12 = 0.0;
    GeographicLib::Geodesic::WGS84().Inverse(a.latitude, a.longitude, b.latitude, b.longitude, s12);
    return std::isfinite(s12) ? s12 : 0.0;
}

// Below 10 km two decimals are shown, from there on one: 2500 m gives 2.50 and 12500 m gives 12.5.
QString MapUtil::formatKilometers(double metres) {
    const double km = metres / 1000.0;
    return NumberFormatUtil::fixed(km, km < 10.0 ? 2 : 1);
}

// Straight line from the first to the last point; those between are ignored, so a track that
// returns to its start gives 0.00.
QString MapUtil::calculateTrackDistance(const QList<LatLng> &points) {
    if (points.size() < 2)
        return QStringLiteral("0.00");
    return formatKilometers(std::round(distanceMetres(points.first(), points.last())));
}

// Replays the points through TrackDistance, so a finished track gets the same text as one measured
// while it grew.
QString MapUtil::calculateTotalDistance(const QList<LatLng> &points) {
    TrackDistance d;
    for (const LatLng &p : points)
        d.append(p);
    return d.totalText();
}

void TrackDistance::clear() { *this = TrackDistance(); }

// The first point only sets the start and adds no leg. Later points add the leg from m_last, which
// therefore may be replaced only after the measurement: legs of 100 m and 50 m give 150 m after
// three points.
void TrackDistance::append(const LatLng &p) {
    if (m_count == 0)
        m_first = p;
    else
        m_total += MapUtil::distanceMetres(m_last, p);
    m_last = p;
    ++m_count;
}

double TrackDistance::straightMetres() const { return m_count < 2 ? 0.0 : MapUtil::distanceMetres(m_first, m_last); }

// Rounding the sum rather than each leg keeps short legs: ten legs of 0.4 m count as 4 m, not 0.
QString TrackDistance::totalText() const {
    return m_count < 2 ? QStringLiteral("0.00") : MapUtil::formatKilometers(std::round(m_total));
}

QString TrackDistance::straightText() const {
    return m_count < 2 ? QStringLiteral("0.00") : MapUtil::formatKilometers(std::round(straightMetres()));
}
