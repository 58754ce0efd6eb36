// Tile fetching, the disk store's 30-day rule, failures and cancellation, against the loopback
// tile server; the clock is the manual scheduler.
#include "map_fixture.h"

#include "map/map_tile_loader.h"
#include "map/map_tile_store.h"
#include "reactive/scheduler.h"

#include <QTemporaryDir>
#include <QThreadPool>

using namespace sv::map;
using testsupport::TileServer;

namespace {
// In milliseconds, 86,400,000 per day. The LL keeps the arithmetic in 64 bits: 29 * kDay is
// 2,505,600,000, more than a 32-bit int can hold.
constexpr int64_t kDay = 24LL * 3600 * 1000;

// Member order matters: the manual clock is built first and destroyed last, and the loader goes
// away before the source, server and directory it works with.
struct LoaderHarness {
    LoaderHarness() {
        server.start();
        auto s = std::make_shared<MapTileSource>();
        s->urlTemplate = server.baseUrl() + QStringLiteral("/{z}/{x}/{y}.png");
        s->name = QStringLiteral("test");
        s->store = std::make_shared<MapTileStore>(dir.path());
        source = s;
    }
    TileRequest request(int z, int x, int y) const {
        // The key is ordered z, x, y but fillTileUrl takes x, y, z. request(3, 1, 2) gives key {1,
        // 3, 1, 2} and a URL ending in /3/1/2.png.
        return {{1, z, x, y}, fillTileUrl(source->urlTemplate, {}, x, y, z), source};
    }
    sv::ScopedManualClock clock;
    QTemporaryDir dir;
    TileServer server;
    std::shared_ptr<const MapTileSource> source;
    MapTileLoader loader;
};
} // namespace

TEST(MapTileStore, ThirtyDayRuleOnTheManualClock) {
    LoaderHarness h;
    QSignalSpy ready(&h.loader, &MapTileLoader::tileReady);
    // First fetch goes to the network and is stored.
    h.loader.want({h.request(3, 1, 2)});
    ASSERT_TRUE(ready.wait(5000));
    EXPECT_EQ(h.server.requestCount(), 1);
    EXPECT_EQ(h.source->store->entryCount(), 1);

    struct Step {
        int64_t advanceMs;
        bool expectRequest;
    };
    // 29 days later: served from the store with no request, whatever "no-store" said.
    h.clock.clock.advance(29 * kDay);
    ready.clear();
    h.loader.want({h.request(3, 1, 2)});
    EXPECT_EQ(h.loader.inFlight(), 0); // no request: decoded from the store
    ASSERT_TRUE(ready.wait(5000));
    EXPECT_EQ(h.server.requestCount(), 1);
    EXPECT_EQ(h.loader.storeHits(), 1);

    // 31 days after storing: fetched again and replaced.
    h.clock.clock.advance(2 * kDay);
    ready.clear();
    h.loader.want({h.request(3, 1, 2)});
    // Checked before the event loop runs again, so the request must already have been started
    // inside want(): the 31-day-old entry did not count as a hit.
    EXPECT_EQ(h.loader.inFlight(), 1);
    ASSERT_TRUE(ready.wait(5000));
    EXPECT_EQ(h.server.requestCount(), 2);
    // The replacement is fresh again.
    ready.clear();
    h.loader.want({h.request(3, 1, 2)});
    ASSERT_TRUE(ready.wait(5000));
    // Still 2, because storing the new answer restarted the entry's age. With the first storing
    // time kept, the tile would be 31 days old here and a third request would go out.
    EXPECT_EQ(h.server.requestCount(), 2);
    EXPECT_EQ(h.source->store->entryCount(), 1);
}

TEST(MapTileStore, AStoredTileThatNoLongerDecodesIsFetchedAgainAndAnAnswerAfterCancelIsDropped) {
    LoaderHarness h;
    QSignalSpy ready(&h.loader, &MapTileLoader::tileReady);
    const TileRequest r = h.request(4, 3, 5);
    // Planted directly in the store, so the entry is fresh by age and fails at decoding, not at
    // the 30-day rule.
    ASSERT_TRUE(h.source->store->insert(r.url, "not a picture"));
    h.loader.want({r});
    ASSERT_TRUE(ready.wait(5000));
    EXPECT_EQ(h.server.requestCount(), 1);
    // Finding bytes is not enough for a hit: the entry was there, but it did not decode and the
    // network supplied the tile.
    EXPECT_EQ(h.loader.storeHits(), 0);
    QImage replaced;
    // A missing entry becomes an empty array, which fails to load, so this covers both a lost
    // entry and one still holding the bad bytes.
    ASSERT_TRUE(replaced.loadFromData(h.source->store->lookup(r.url).value_or(QByteArray())));

    // Decoding of a stored tile still running when the view drops everything: nothing arrives.
    ready.clear();
    h.loader.want({r});
    h.loader.cancelAll();
    EXPECT_TRUE(h.loader.isIdle());
    // Let the decoding job end, then deliver whatever it posted. Without these steps a late tile
    // could still be waiting in the event queue and the count of 0 would prove nothing.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(ready.count(), 0);
}

TEST(MapTileStore, ExpiredOrBrokenEntriesArePurgedAndFilesAreNamedByHash) {
    sv::ScopedManualClock clock;
    QTemporaryDir dir;
    MapTileStore store(dir.path());
    const QString secretUrl = QStringLiteral("https://t3.example/img_w/wmts?tk=0123456789abcdef0123456789abcdef");
    ASSERT_TRUE(store.insert(secretUrl, "old"));
    // The ages add up: at the purge the first entry is 20 + 11 = 31 days old and the second 11, on
    // either side of the limit.
    clock.clock.advance(20 * kDay);
    ASSERT_TRUE(store.insert(QStringLiteral("https://x/2"), "young"));
    // Written past the store but with its file ending, so the purge has to judge it by content;
    // its age plays no part.
    QFile junk(dir.filePath(QStringLiteral("junk.tile")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("xx");
    junk.close();
    clock.clock.advance(11 * kDay);
    EXPECT_EQ(store.purgeExpired(), 2); // the 31-day entry and the unreadable one
    EXPECT_EQ(store.entryCount(), 1);
    EXPECT_EQ(store.lookup(QStringLiteral("https://x/2")).value_or(QByteArray()), QByteArray("young"));
    // No file name carries the URL or its token.
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files)) {
        EXPECT_FALSE(name.contains(QStringLiteral("0123456789abcdef"))) << name.toStdString();
        // 64 characters of hash plus the 5 of ".tile". A junk.tile left behind would fail here
        // with its 9.
        EXPECT_EQ(name.size(), 64 + 5) << name.toStdString();
    }
}

TEST(MapTileLoader, DefaultUserAgentAndLayerHeadersArrive) {
    TileServer server;
    ASSERT_TRUE(server.start());
    MapTileLoader loader;
    QSignalSpy ready(&loader, &MapTileLoader::tileReady);
    auto plain = std::make_shared<MapTileSource>();
    plain->urlTemplate = server.baseUrl() + QStringLiteral("/{z}/{x}/{y}.png");
    plain->userAgentPackage = QStringLiteral("org.example.app");
    // The copy keeps the package name, so both sources could produce the default User-Agent and
    // the explicit header has to win over it.
    auto own = std::make_shared<MapTileSource>(*plain);
    own->headers = {{QStringLiteral("User-Agent"), QStringLiteral("Own/2.0")},
                    {QStringLiteral("Referer"), QStringLiteral("https://example.org/")}};
    loader.want({{{1, 2, 0, 0}, fillTileUrl(plain->urlTemplate, {}, 0, 0, 2), plain},
                 {{2, 2, 1, 0}, fillTileUrl(own->urlTemplate, {}, 1, 0, 2), own}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready.count() == 2; }, 5000));
    ASSERT_EQ(server.requestCount(), 2);
    for (const auto &r : server.requests()) {
        // The two requests may arrive in either order; x tells which source each came from.
        if (r.x == 0) {
            EXPECT_EQ(r.headers.value("user-agent"), QStringLiteral("SkyvaneMap/1.0 (org.example.app)"));
            EXPECT_FALSE(r.headers.contains("referer"));
        } else {
            EXPECT_EQ(r.headers.value("user-agent"), QStringLiteral("Own/2.0"));
            EXPECT_EQ(r.headers.value("referer"), QStringLiteral("https://example.org/"));
        }
    }
}

TEST(MapTileLoader, CapsConcurrentRequestsAndCancelsTilesThatLeftTheView) {
    LoaderHarness h;
    h.server.setResponseDelayMs(300);
    h.loader.setMaxConcurrent(4);
    QSignalSpy ready(&h.loader, &MapTileLoader::tileReady);
    std::vector<TileRequest> many;
    for (int x = 0; x < 10; ++x)
        many.push_back(h.request(4, x, 3));
    h.loader.want(many);
    // Ten tiles wanted with a cap of 4: four start at once and six wait.
    EXPECT_EQ(h.loader.inFlight(), 4);
    EXPECT_EQ(h.loader.queued(), 6);
    // The view moved: only one new tile is wanted now.
    h.loader.want({h.request(4, 15, 15)});
    // want() replaces the wanted set instead of adding to it. The four running requests are
    // cancelled and the six waiting ones dropped, which frees a slot for the new tile at once.
    EXPECT_EQ(h.loader.inFlight(), 1);
    EXPECT_EQ(h.loader.queued(), 0);
    ASSERT_TRUE(ready.wait(5000));
    // Leaves time for an answer to a cancelled request to show up as a second signal.
    QTest::qWait(50);
    ASSERT_EQ(ready.count(), 1);
    EXPECT_EQ(ready.first().first().value<TileKey>().x, 15);
    EXPECT_TRUE(h.loader.isIdle());
}

TEST(MapView, ServerDownLeavesTheTileBlankThenDrawsItWhenBack) {
    sv::ScopedManualClock clock;
    TileServer server;
    ASSERT_TRUE(server.start());
    // Read while the server runs, since the layer's URL is fixed when the view is created. The
    // restarted server must answer at this same address.
    const QString base = server.baseUrl();
    server.stop();
    // At zoom 1 the world is 512 pixels wide, so y 0.25 is pixel 128 and a 256-pixel-high view
    // covers rows 0 to 256: exactly tiles 1/0/0 and 1/1/0.
    const GeoPoint top = unproject({0.5, 0.25});
    MapFixture f(QStringLiteral(R"(
        import QtQuick
        import QtPositioning
        import Skyvane.Map 1.0
        MapView {
            objectName: "map"; width: 512; height: 256
            initialCenter: QtPositioning.coordinate(%1, 0); initialZoom: 1
            MapTileLayer { urlTemplate: "%2/{z}/{x}/{y}.png"; minZoom: 0; maxZoom: 19 }
        })")
                     .arg(top.lat, 0, 'f', 12)
                     .arg(base)
                     .toUtf8());
    ASSERT_TRUE(f.view);
    ASSERT_TRUE(f.settle());
    const QPoint inTile0(20, 20);
    EXPECT_TRUE(sameColor(f.grab().pixelColor(inTile0), QColor(0xE0, 0xE0, 0xE0)));
    // Failed tiles still count as pending, so the later wait for 0 means both have really loaded.
    EXPECT_EQ(f.view->pendingTiles(), 2);

    ASSERT_TRUE(server.start());
    // Needed again right away: still inside the retry delay, nothing is asked.
    f.view->controller()->move(GeoPoint{top.lat, 1e-7}, 1);
    ASSERT_TRUE(f.nextFrame());
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(server.requestCount(), 0);
    // Needed again after the delay: fetched and drawn.
    clock.clock.advance(MapView::kRetryAfterMs);
    // The 1e-7 degree step and this one back are far below a pixel at zoom 1: the camera changes,
    // but the same two tiles are needed.
    f.view->controller()->move(GeoPoint{top.lat, 0}, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.view->pendingTiles() == 0; }, 5000));
    EXPECT_EQ(server.requestCount(), 2);
    // A loaded tile may not be painted yet, so the picture is grabbed repeatedly until its colour
    // appears.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return sameColor(f.grab().pixelColor(inTile0), TileServer::tileColor(1, 0, 0)); }, 2000));
}

TEST(MapTileLoader, TilesWhosePixelsAreAllOpaqueAreDrawnAsOpaquePictures) {
    // An opaque tile is drawn without blending; one with a see-through pixel keeps its alpha.
    QImage solid(4, 4, QImage::Format_ARGB32);
    solid.fill(QColor(10, 120, 200));
    QImage holed = solid;
    // The write detaches holed from the image data it shares with solid, which stays opaque. The
    // pixel is neither in the first row nor a corner, so checking just those would miss it.
    holed.setPixelColor(3, 2, QColor(10, 120, 200, 128));
    QImage jpegLike(4, 4, QImage::Format_RGB888);
    jpegLike.fill(QColor(40, 50, 60));
    const struct {
        const char *name;
        QImage decoded;
        QImage::Format drawn;
    } cases[] = {
        {"no alpha channel", jpegLike, QImage::Format_RGB32},
        {"alpha channel, every pixel opaque", solid, QImage::Format_RGB32},
        {"one translucent pixel", holed, QImage::Format_ARGB32_Premultiplied},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage drawn = drawableTile(c.decoded);
        EXPECT_EQ(drawn.format(), c.drawn);
        // Both sides are brought to one format so that pixels are compared: choosing a format for
        // drawing must not change the picture.
        EXPECT_EQ(drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied),
                  c.decoded.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
}
