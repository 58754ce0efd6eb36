/*
 * Tests the map helpers from the tile address to the moving camera. Settings and language pick the
 * tile layers, whose addresses are filled in and, in one test, fetched from a local server while
 * every log line is collected. Other tests cover the shared tile cache, distances and their texts,
 * the animated camera and the marker tables. The cache store, the settings store and the notice
 * about a missing token last for the whole process, so some checks depend on what ran before them.
 */
#include "support/log_capture.h"
#include "support/tile_server.h"
#include "utils/map_cache_util.h"
#include "utils/map_util.h"
#include "utils/marker_util.h"
#include "utils/storage_util.h"

#include "map/map_tile_loader.h"
#include "map/map_tile_store.h"
#include "reactive/scheduler.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>

using sv::map::MapTileSource;

namespace {
// A long, distinctive text, so that finding it in an address or a log line cannot be a
// coincidence.
const QString kToken = QStringLiteral("0123456789abcdef0123456789abcdef");

MapLayerContext context(const QString &lang, const QString &token = kToken) {
    MapLayerContext c;
    c.servers = MapServerSettings::defaults();
    c.servers.wmtsToken = token;
    c.languageCode = lang;
    return c;
}

// Fills the template of each layer for one tile, keeping the layer order. The default is column 3,
// row 5 at zoom 4, three different numbers, so a mix-up of x, y and z shows in the address.
QStringList urls(const QList<MapTileSource> &layers, int x = 3, int y = 5, int z = 4) {
    QStringList out;
    for (const MapTileSource &s : layers)
        out << sv::map::fillTileUrl(s.urlTemplate, s.subdomains, x, y, z);
    return out;
}
} // namespace

TEST(MapUtil, UrlFillingPerSourceVectorFlagAndLanguage) {
    // The %1 stands twice in the address, and one arg call replaces both. The host is t0 for this
    // tile: choosing by (x + y) mod 8 fits, as 3 + 5 = 8 leaves 0.
    const QString wmts =
        QStringLiteral("https://t0.tianditu.gov.cn/%1_w/wmts?SERVICE=WMTS&REQUEST=GetTile&VERSION=1.0.0"
                       "&LAYER=%1&STYLE=default&TILEMATRIXSET=w&FORMAT=tiles&TILEMATRIX=4&TILEROW=5"
                       "&TILECOL=3&tk=") +
        kToken;
    struct Case {
        MapSource source;
        bool vector;
        QString lang;
        QStringList expected;
        std::pair<int, int> zooms;
    };
    // The tianditu rows expect two layers, the base map first and its labels after it, so the
    // order is part of the result. For google, the language selects the host, and without the
    // vector flag also the layer letter: s for zh and y otherwise. The opentopomap address ignores
    // both inputs.
    const Case cases[] = {
        {MapSource::tianditu, true, "en", {wmts.arg("vec"), wmts.arg("cva")}, {1, 18}},
        {MapSource::tianditu, false, "zh", {wmts.arg("img"), wmts.arg("cia")}, {1, 18}},
        {MapSource::google, true, "zh", {"https://mt1.google.cn/vt/lyrs=m&x=3&y=5&z=4"}, {3, 20}},
        {MapSource::google, false, "zh", {"https://mt1.google.cn/vt/lyrs=s&x=3&y=5&z=4"}, {3, 20}},
        {MapSource::google, true, "en", {"https://mt1.google.com/vt/lyrs=m&x=3&y=5&z=4"}, {3, 20}},
        {MapSource::google, false, "en", {"https://mt1.google.com/vt/lyrs=y&x=3&y=5&z=4"}, {3, 20}},
        {MapSource::google, false, "", {"https://mt1.google.com/vt/lyrs=y&x=3&y=5&z=4"}, {3, 20}}, // no locale
        {MapSource::opentopomap, true, "zh", {"https://tile.opentopomap.org/4/3/5.png"}, {1, 15}},
        {MapSource::opentopomap, false, "en", {"https://tile.opentopomap.org/4/3/5.png"}, {1, 15}},
    };
    for (const Case &c : cases) {
        const auto layers = MapUtil::buildMapLayersForSource(c.source, c.vector, context(c.lang));
        EXPECT_EQ(urls(layers), c.expected) << int(c.source) << c.vector << c.lang.toStdString();
        for (const MapTileSource &s : layers) {
            EXPECT_EQ(s.minZoom, c.zooms.first);
            EXPECT_EQ(s.maxZoom, c.zooms.second);
        }
        // The range known per source has to agree with the range of the layers built for it.
        EXPECT_EQ(MapUtil::zoomRangeFor(c.source), c.zooms);
    }
    // {s} takes the eight subdomains "0".."7" across tiles.
    const auto vec = MapUtil::createVectorTileLayer(context("en"));
    EXPECT_EQ(vec.subdomains.size(), 8);
    QSet<QString> hosts;
    // With the row fixed at 0, eight neighbouring columns must reach eight different hosts.
    for (int x = 0; x < 8; ++x)
        hosts << QUrl(sv::map::fillTileUrl(vec.urlTemplate, vec.subdomains, x, 0, 4)).host();
    EXPECT_EQ(hosts.size(), 8);
    EXPECT_TRUE(hosts.contains("t7.tianditu.gov.cn"));
}

TEST(MapUtil, WmtsWithoutTokenStaysBlankAndSaysSoOnce) {
    testsupport::LogCapture log;
    // An explicit empty token replaces the default one of the helper. The layers are still
    // returned, with a blank template in place of an address that has no key.
    const auto a = MapUtil::buildMapLayersForSource(MapSource::tianditu, true, context("en", QString()));
    const auto b = MapUtil::buildMapLayersForSource(MapSource::tianditu, false, context("en", QString()));
    for (const auto &s : a + b)
        EXPECT_TRUE(s.urlTemplate.isEmpty());
    const QStringList told = log.records.filter(QStringLiteral("map_wmts_token"));
    EXPECT_LE(told.size(), 1); // once per process (an earlier test may have said it)
}

TEST(MapUtil, ServerAddressesTokenAndRefererAreSettings) {
    StorageUtil::setString(QStringLiteral("map_topo_url"), QStringLiteral("http://127.0.0.1:9/"));
    StorageUtil::setString(QStringLiteral("map_topo_referer"), QStringLiteral("https://ref.example/"));
    StorageUtil::setString(QStringLiteral("map_wmts_token"), kToken);
    const MapServerSettings s = MapServerSettings::load();
    EXPECT_EQ(s.topoUrl, QStringLiteral("http://127.0.0.1:9/"));
    EXPECT_EQ(s.wmtsToken, kToken);
    // No street address was stored, so this one setting falls back to its default while the stored
    // ones are used.
    EXPECT_EQ(s.streetUrl, MapServerSettings::defaults().streetUrl);
    MapLayerContext c;
    c.servers = s;
    const auto topo = MapUtil::createOpenTopoMapTileLayer(c);
    // The stored address already ends in a slash, and the template continues right after it
    // without a second one.
    EXPECT_EQ(topo.urlTemplate, QStringLiteral("http://127.0.0.1:9/{z}/{x}/{y}.png"));
    EXPECT_EQ(topo.headers.value("Referer").toString(), QStringLiteral("https://ref.example/"));
    EXPECT_TRUE(MapServerSettings::defaults().wmtsToken.isEmpty()); // no key in the code
    // The settings store outlives this test, so the three keys are blanked for the tests that
    // follow.
    for (const char *k : {"map_topo_url", "map_topo_referer", "map_wmts_token"})
        StorageUtil::setString(QString::fromLatin1(k), QString());
}

TEST(MapUtil, HeadersArriveAndNoLogLineHoldsATileUrl) {
    testsupport::TileServer server;
    ASSERT_TRUE(server.start());
    MapLayerContext c = context("en");
    c.servers.wmtsUrl = server.baseUrl();
    c.servers.streetUrl = server.baseUrl();
    c.servers.topoUrl = server.baseUrl();
    c.servers.referer = QStringLiteral("https://www.vantrel.com/");

    // Everything the process logs, the map's own debug category included.
    static QStringList *all = nullptr;
    QStringList records;
    all = &records;
    // Debug lines of the tile category are switched on explicitly, because a leaked address is
    // most likely to appear there.
    QLoggingCategory::setFilterRules(QStringLiteral("skyvane.map.tiles.debug=true"));
    const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &m) {
        if (all)
            all->append(m);
    });

    sv::map::MapTileLoader loader;
    // Requests one tile and runs the event loop until the loader is idle, for at most five
    // seconds. The tile key is written as id, zoom, x, y, while fillTileUrl takes x, y, zoom.
    // Dropping the store from the copied source makes each request go to the server and not to a
    // cache.
    auto want = [&](const MapTileSource &s, quint32 id) {
        auto shared = std::make_shared<MapTileSource>(s);
        shared->store.reset();
        loader.want({{{id, 4, 3, 5}, sv::map::fillTileUrl(s.urlTemplate, s.subdomains, 3, 5, 4), shared}});
        return QTest::qWaitFor([&] { return loader.isIdle(); }, 5000);
    };
    ASSERT_TRUE(want(MapUtil::createGoogleVectorTileLayer(c), 1));
    ASSERT_TRUE(want(MapUtil::createOpenTopoMapTileLayer(c), 2));
    server.setFailureStatus(500); // failures log too
    ASSERT_TRUE(want(MapUtil::createVectorTileLayer(c), 3));
    // The fourth fetch meets a server that is gone, so a refused connection is logged as well as
    // an error status.
    server.stop();
    ASSERT_TRUE(want(MapUtil::createImageTileLayer(c), 4));
    // The old handler is put back before the pointer is cleared, and both happen while the list
    // still exists. A late message would otherwise be appended to a destroyed list.
    qInstallMessageHandler(previous);
    all = nullptr;
    QLoggingCategory::setFilterRules(QString());

    // Three of the four fetches reached the server, one request each, so the error status did not
    // cause a second try. The indexes below rely on this count.
    ASSERT_EQ(server.requestCount(), 3);
    const auto &reqs = server.requests();
    EXPECT_EQ(reqs[0].headers.value("user-agent"), QStringLiteral("SkyvaneMap/1.0 (com.vantrel.skyvane)"));
    // A referer is configured, yet the google layer does not send it. The topographic layer does.
    EXPECT_FALSE(reqs[0].headers.contains("referer"));
    EXPECT_EQ(reqs[1].headers.value("user-agent"), QStringLiteral("Orvandel/1.0"));
    EXPECT_EQ(reqs[1].headers.value("referer"), QStringLiteral("https://www.vantrel.com/"));
    // The token really was sent in the request, which gives its absence from the log below its
    // meaning.
    EXPECT_TRUE(reqs[2].path.contains(QStringLiteral("tk=") + kToken));
    EXPECT_EQ(reqs[2].headers.value("user-agent"), QStringLiteral("SkyvaneMap/1.0 (com.vantrel.skyvane)"));

    // One failure came from the error status and one from the stopped server. With no records the
    // loop below would check nothing.
    EXPECT_GE(records.size(), 2) << "the failures were logged";
    for (const QString &r : records) {
        EXPECT_FALSE(r.contains(kToken)) << r.toStdString();
        EXPECT_FALSE(r.contains(QStringLiteral("127.0.0.1"))) << r.toStdString();
        EXPECT_FALSE(r.contains(QStringLiteral("/vt/"))) << r.toStdString();
    }
}

TEST(MapCacheUtil, OneStorePerProcessAndTheNullLogLine) {
    QTemporaryDir dir;
    MapCacheUtil::setBaseDirOverride(dir.path());
    testsupport::LogCapture log;
    // Null is returned until init has run. As the store is kept for the process, this holds only
    // if no earlier test in the same process has called init.
    EXPECT_EQ(MapCacheUtil::getCachedTileProvider(), nullptr);
    // Before init, layers fetch without caching.
    EXPECT_FALSE(MapUtil::createOpenTopoMapTileLayer(context("en")).isCached());
    ASSERT_TRUE(MapCacheUtil::init());
    const auto store = MapCacheUtil::getCachedTileProvider();
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->dir(), dir.filePath(QStringLiteral("MapTiles")));
    ASSERT_TRUE(MapCacheUtil::init());
    EXPECT_EQ(MapCacheUtil::getCachedTileProvider(), store); // never replaced
    EXPECT_TRUE(MapUtil::createOpenTopoMapTileLayer(context("en")).isCached());
    // The two lookups before init are the direct one and the one made while building the layer.
    EXPECT_EQ(log.records.filter(QStringLiteral("_cacheStore == null=true")).size(), 2);
    // After init there are two direct lookups and one from building the layer, which gives at
    // least three.
    EXPECT_GE(log.records.filter(QStringLiteral("_cacheStore == null=false")).size(), 3);
    MapCacheUtil::setBaseDirOverride(QString());
}

TEST(MapUtil, VincentyAgainstThePublishedReferencePair) {
    // Flinders Peak to Buninyong (Vincenty 1975 / Geoscience Australia): 54,972.271 m.
    auto dms = [](double d, double m, double s) { return (d < 0 ? -1 : 1) * (std::abs(d) + m / 60 + s / 3600); };
    const LatLng flinders{dms(-37, 57, 3.72030), dms(144, 25, 29.52440)};
    const LatLng buninyong{dms(-37, 39, 10.15610), dms(143, 55, 35.38390)};
    EXPECT_NEAR(MapUtil::distanceMetres(flinders, buninyong), 54972.271, 0.001);
    EXPECT_EQ(MapUtil::calculateTrackDistance({flinders, buninyong}), QStringLiteral("55.0"));
    // Equal points need an early exit, as Vincenty's formula would otherwise divide by the sine of
    // a zero angle.
    EXPECT_EQ(MapUtil::distanceMetres({0, 0}, {0, 0}), 0.0);
}

TEST(MapUtil, KilometreFormatAndDistances) {
    struct Case {
        double metres;
        const char *text;
    };
    // Below 10000 m the text has two decimals, from there on one. The choice is made on the metres
    // before rounding, which is why 9999 gives "10.00" but 10000 gives "10.0". Half a hundredth
    // rounds up, so 5 m is "0.01".
    const Case cases[] = {{0, "0.00"},    {9999, "10.00"},   {10000, "10.0"},
                          {1234, "1.23"}, {123456, "123.5"}, {5, "0.01"}};
    for (const Case &c : cases)
        EXPECT_EQ(MapUtil::formatKilometers(c.metres), QString::fromLatin1(c.text)) << c.metres;

    EXPECT_EQ(MapUtil::calculateTrackDistance({}), QStringLiteral("0.00"));
    EXPECT_EQ(MapUtil::calculateTotalDistance({{40, 116}}), QStringLiteral("0.00"));
    // A closed loop: no straight distance, the loop's length in total.
    const QList<LatLng> loop{{40, 116}, {40.01, 116}, {40.01, 116.01}, {40, 116}};
    EXPECT_EQ(MapUtil::calculateTrackDistance(loop), QStringLiteral("0.00"));
    const double legs = MapUtil::distanceMetres(loop[0], loop[1]) + MapUtil::distanceMetres(loop[1], loop[2]) +
                        MapUtil::distanceMetres(loop[2], loop[3]);
    // The legs are added first and the sum is rounded to whole metres once, then formatted.
    EXPECT_EQ(MapUtil::calculateTotalDistance(loop), MapUtil::formatKilometers(std::round(legs)));
}

TEST(MapUtil, TotalIsASumOfUnroundedLegsKeptUpToDateOnAppend) {
    // 1,000 legs of about 2.3 m east along the equator: 2.3 km, where rounding each leg gives 2.0.
    const double step = 2.3 / 111319.49079327357; // degrees of longitude for 2.3 m at the equator
    TrackDistance running;
    QList<LatLng> points;
    // The bound is inclusive, because 1001 points are needed for 1000 legs.
    for (int i = 0; i <= 1000; ++i) {
        const LatLng p{0, i * step};
        points.append(p);
        running.append(p);
    }
    EXPECT_NEAR(running.totalMetres(), 2300.0, 0.5);
    EXPECT_EQ(running.totalText(), QStringLiteral("2.30"));
    // All points lie on one line, so the straight distance from first to last equals the total.
    EXPECT_EQ(running.straightText(), QStringLiteral("2.30"));
    EXPECT_EQ(MapUtil::calculateTotalDistance(points), running.totalText());
    running.clear();
    EXPECT_EQ(running.totalText(), QStringLiteral("0.00"));
}

TEST(MapUtil, MoveToPositionEasesOver800msAndEndsExactly) {
    // Time moves only through advance on this clock. It is created before the controller so that
    // the animation below runs on it.
    sv::ScopedManualClock clock;
    std::unique_ptr<sv::map::MapController> ctrl(MapUtil::createMapController());
    ctrl->setViewport({800, 600});
    // The animation needs a camera marked as ready. Further down the same call moves at once
    // because this flag is off.
    ctrl->setReady(true);
    // The start position is set before the listener is connected, so this move is not counted
    // among the animation's events.
    ctrl->move(sv::map::GeoPoint{10, 20}, 10);
    QList<sv::map::MapCameraEvent> events;
    // Declared after events and therefore destroyed first, which ends the connection before the
    // list that its lambda writes to is gone.
    QObject page;
    QObject::connect(ctrl.get(), &sv::map::MapController::cameraEvent, &page,
                     [&](const sv::map::MapCameraEvent &e) { events.append(e); });
    MapUtil::moveToPosition(ctrl.get(), {12, 24}, &page, 14);
    EXPECT_TRUE(events.isEmpty());
    clock.clock.advance(400);
    // Half way in time is half way along an ease-in-out curve (symmetric).
    EXPECT_NEAR(ctrl->center().lat, 11, 0.1);
    EXPECT_NEAR(ctrl->zoom(), 12, 0.2);
    clock.clock.advance(200);
    // At 600 of 800 ms a steady movement would be at zoom 13 exactly, so being above it shows the
    // easing.
    EXPECT_GT(ctrl->zoom(), 13.0); // easing: 75 % of the time is well past 75 % of the way
    // This brings the time to 900 ms, past the end. The last step must land on the target itself
    // and not on a rounded curve value, hence the exact comparisons.
    clock.clock.advance(300);
    EXPECT_EQ(ctrl->center(), (sv::map::GeoPoint{12, 24}));
    EXPECT_EQ(ctrl->zoom(), 14);
    const int count = events.size();
    clock.clock.advance(1000);
    EXPECT_EQ(events.size(), count); // finished: no more steps
    for (const auto &e : events)
        EXPECT_EQ(e.kind, sv::map::MapCameraEventKind::Program);

    // Already at the target: the animation still runs and ends with an exact move.
    events.clear();
    MapUtil::moveToPosition(ctrl.get(), {12, 24}, &page, 14);
    clock.clock.advance(800);
    // At least 40 events in 800 ms means a step every 20 ms or faster, even though the camera has
    // nowhere to go.
    EXPECT_GE(events.size(), 40);
    EXPECT_EQ(ctrl->center(), (sv::map::GeoPoint{12, 24}));

    // A camera that is not shown yet moves at once, with the log line.
    testsupport::LogCapture log;
    ctrl->setReady(false);
    MapUtil::moveToPosition(ctrl.get(), {1, 2}, &page, 5);
    EXPECT_EQ(ctrl->center(), (sv::map::GeoPoint{1, 2}));
    ASSERT_EQ(log.records.size(), 1);
    EXPECT_TRUE(log.records.first().startsWith(QStringLiteral("地图动画错误: ")));
    MapUtil::moveToPosition(nullptr, {1, 2}, &page, 5); // none: nothing

    // A page that goes away mid-animation ends it with the exact move, once.
    ctrl->setReady(true);
    events.clear();
    {
        // The page dies at the closing brace, 100 ms into the 800 ms. Its end has to finish the
        // move at once, so the camera does not stop part of the way.
        QObject shortLived;
        MapUtil::moveToPosition(ctrl.get(), {3, 4}, &shortLived, 6);
        clock.clock.advance(100);
    }
    EXPECT_EQ(ctrl->center(), (sv::map::GeoPoint{3, 4}));
    const int afterEnd = events.size();
    clock.clock.advance(1000);
    // No step may follow after the page is gone, as the animation would otherwise keep running
    // without its owner.
    EXPECT_EQ(events.size(), afterEnd);
}

TEST(MarkerUtil, BuildersFollowTheirTable) {
    const auto aircraft = MarkerUtil::createAircraftMarker({1, 2}, 90);
    EXPECT_EQ(aircraft.imageSource, QStringLiteral("qrc:/assets/icon/plane.svg"));
    EXPECT_EQ(aircraft.width, 40);
    EXPECT_EQ(aircraft.heading, 90);
    EXPECT_EQ(MarkerUtil::createAircraftMarker({1, 2}, 0, MarkerUtil::styleFromName("style2")).imageSource,
              QStringLiteral("qrc:/assets/icon/plane2.svg"));
    // A name that is not known gives style3 and no error, so a damaged setting still yields an
    // icon.
    EXPECT_EQ(MarkerUtil::styleFromName("nonsense"), AircraftIconStyle::style3);
    EXPECT_EQ(MarkerUtil::createWaypointMarker({1, 2}, 12, true).color, QColor::fromRgba(0xFFF44336));
    EXPECT_EQ(MarkerUtil::createWaypointMarker({1, 2}, 12, false).color, QColor::fromRgba(0xFFFF9800));
    EXPECT_EQ(MarkerUtil::createWaypointMarker({1, 2}, 12, false).label, QStringLiteral("12"));
    const auto track = MarkerUtil::createTrackLine({{1, 2}, {3, 4}}, QColor::fromRgba(0xFF2196F3), 3);
    // The track's own alpha is replaced by 0xCC, which is 204 or 80 % of 255, while red, green and
    // blue stay as given.
    EXPECT_EQ(track.color.rgba(), 0xCC2196F3u);
    EXPECT_EQ(track.points.size(), 2u);
    const auto mission = MarkerUtil::createWaypointLine({{1, 2}, {3, 4}});
    EXPECT_EQ(mission.color.rgba(), 0xFFFF9800u);
    EXPECT_EQ(mission.width, 3);
    EXPECT_EQ(mission.dashPattern, (QList<double>{8, 4}));
}
