#include "map/map_geometry.h"
#include "map/map_path.h"

#include <gmock/gmock.h>

#include <QLineF>

#include <algorithm>
#include <cmath>

using namespace sv::map;

namespace {
Camera cam(double lat, double lon, double zoom, double w = 1280, double h = 800) {
    return Camera{{lat, lon}, zoom, QSizeF(w, h)};
}
} // namespace

TEST(MapGeometry, VisibleTileRangeForViewportAndZoom) {
    struct Case {
        const char *name;
        Camera camera;
        int level;
        TileRange expected;
    };
    const GeoPoint mid = unproject({0.5, 0.5});
    const Case cases[] = {
        // The whole world at zoom 0 in a 256 px view is the one tile.
        {"world", cam(mid.lat, mid.lon, 0, 256, 256), 0, {0, 0, 0, 0, 0}},
        // Zoom 1, 512 x 512 view on the middle: exactly the four tiles, no fifth column.
        {"four", cam(mid.lat, mid.lon, 1, 512, 512), 1, {1, 0, 0, 1, 1}},
        // Zoom 2, 256 x 256 view on the world's centre: the corners of four tiles meet there.
        {"corner", cam(mid.lat, mid.lon, 2, 256, 256), 2, {2, 1, 1, 2, 2}},
        // A view larger than the world: rows are clipped to it, columns repeat east and west.
        {"clipped", cam(mid.lat, mid.lon, 1, 2000, 2000), 1, {1, -3, 0, 4, 1}},
        // Across 180°: the columns run on past the world's last one.
        {"antimeridian", cam(0, 179.9, 3, 512, 256), 3, {3, 6, 3, 8, 4}},
        // Fractional zoom 2.5 drawing level 2: a 1280 x 800 view covers 1280/362 = 3.5 tiles.
        {"fractional", cam(mid.lat, mid.lon, 2.5, 1280, 800), 2, {2, 0, 0, 3, 3}},
        // Beijing at 16, 1280 x 800: 6 columns by 4 rows.
        {"beijing", cam(39.9042, 116.4074, 16), 16, {16, 53956, 24831, 53961, 24834}},
    };
    for (const Case &c : cases) {
        const TileRange r = visibleTiles(c.camera, c.level);
        EXPECT_EQ(r.z, c.expected.z) << c.name;
        EXPECT_EQ(r.x0, c.expected.x0) << c.name;
        EXPECT_EQ(r.y0, c.expected.y0) << c.name;
        EXPECT_EQ(r.x1, c.expected.x1) << c.name;
        EXPECT_EQ(r.y1, c.expected.y1) << c.name;
    }
    EXPECT_TRUE(visibleTiles(cam(0, 0, 3, 0, 0), 3).isEmpty());
}

// The world repeats east and west: longitudes come back into -180..180, a point shows on the copy
// nearest the view's centre, and a tile column past an edge is the one from the other side.
TEST(MapGeometry, WorldRepeatsEastAndWest) {
    struct Lon {
        double in, out;
    };
    for (const Lon l : {Lon{181, -179}, Lon{-181, 179}, Lon{530, 170}, Lon{179.5, 179.5}, Lon{-725, -5}})
        EXPECT_NEAR(wrapLongitude(l.in), l.out, 1e-9) << l.in;
    struct Column {
        int x, level, wrapped;
    };
    for (const Column c : {Column{8, 3, 0}, Column{-1, 3, 7}, Column{-9, 3, 7}, Column{5, 3, 5}, Column{3, 0, 0}})
        EXPECT_EQ(wrapTileX(c.x, c.level), c.wrapped) << c.x << " " << c.level;
    const Camera c = cam(0, 179.9, 10);
    const double pxPerDegree = worldSize(10) / 360.0;
    EXPECT_NEAR(c.toScreen({0, -179.9}).x(), 640 + 0.2 * pxPerDegree, 1e-6);
    EXPECT_NEAR(c.toScreen({0, 179.8}).x(), 640 - 0.1 * pxPerDegree, 1e-6);
    EXPECT_NEAR(c.toGeo({640 + 0.2 * pxPerDegree, 400}).lon, -179.9, 1e-9);
    EXPECT_EQ(c.worldCopies(), (std::vector<int>{0, 1}));
    EXPECT_EQ(cam(0, 0, 10).worldCopies(), (std::vector<int>{0}));
}

TEST(MapGeometry, TileLevelForZoom) {
    struct Case {
        double zoom;
        int min, max, level;
    };
    const Case cases[] = {
        {10.0, 1, 18, 10}, {10.4, 1, 18, 10}, {10.6, 1, 18, 11}, // nearest level
        {0.2, 1, 18, 1},                                         // below the layer: its first level
        {17.8, 1, 15, 15},                                       // deeper than the layer: its last level
        {21.0, 3, 20, 19},                                       // never deeper than 19
    };
    for (const Case &c : cases)
        EXPECT_EQ(tileLevelFor(c.zoom, c.min, c.max), c.level) << c.zoom << " " << c.max;
}

TEST(MapGeometry, ScreenMapRoundTrip) {
    const Camera cameras[] = {cam(39.9042, 116.4074, 16), cam(-33.86, 151.21, 3.7), cam(0, 0, 1.5, 300, 200),
                              cam(70.1, -150.2, 19.25)};
    // Points across each view (as fractions of its size).
    const QPointF points[] = {{0, 0}, {0.5, 0.5}, {0.999, 0.999}, {0.01, 0.97}};
    for (const Camera &c : cameras) {
        // The centre is in the middle of the view.
        const QPointF mid = c.toScreen(c.center);
        EXPECT_NEAR(mid.x(), c.viewport.width() / 2, 1e-6);
        EXPECT_NEAR(mid.y(), c.viewport.height() / 2, 1e-6);
        for (const QPointF &f : points) {
            const QPointF p(f.x() * c.viewport.width(), f.y() * c.viewport.height());
            const QPointF back = c.toScreen(c.toGeo(p));
            EXPECT_NEAR(back.x(), p.x(), 1e-6) << c.zoom;
            EXPECT_NEAR(back.y(), p.y(), 1e-6) << c.zoom;
        }
    }
    // North is up and east is right.
    const Camera c = cam(10, 10, 5);
    EXPECT_LT(c.toScreen({11, 10}).y(), 400);
    EXPECT_GT(c.toScreen({10, 11}).x(), 640);
}

TEST(MapGeometry, ZoomAboutKeepsThePointUnderTheCursor) {
    const Camera c = cam(47.0, 8.0, 12.3);
    const QPointF cursor(1000, 150);
    const GeoPoint under = c.toGeo(cursor);
    const Camera z = c.zoomedAbout(cursor, 13.8);
    const QPointF after = z.toScreen(under);
    EXPECT_NEAR(after.x(), cursor.x(), 1e-6);
    EXPECT_NEAR(after.y(), cursor.y(), 1e-6);
    // Dragging moves the content with the pointer.
    const Camera d = c.pannedBy({100, -40});
    const QPointF moved = d.toScreen(c.toGeo({640, 400}));
    EXPECT_NEAR(moved.x(), 740, 1e-6);
    EXPECT_NEAR(moved.y(), 360, 1e-6);
}

TEST(MapGeometry, MetreRadiusToPixelsAtTwoLatitudes) {
    // At zoom 0 the equator is 256 px for 40,075,016.7 m.
    const double equatorPx = 80.0 * 256.0 / (2 * M_PI * kEarthRadius) * std::exp2(16);
    struct Case {
        double metres, lat, zoom, px;
    };
    const Case cases[] = {
        {80, 0, 16, equatorPx},      // 80 m loiter circle at the equator: 33.5 px
        {80, 60, 16, equatorPx * 2}, // at 60 degrees a metre is twice as many pixels
        {80, 0, 17, equatorPx * 2},  // one level deeper: twice
        {1000, 39.9, 10, 1000.0 * 256 * 1024 / (2 * M_PI * kEarthRadius * std::cos(39.9 * M_PI / 180))},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(metresToPixels(c.metres, c.lat, c.zoom), c.px, 1e-6) << c.lat;
    EXPECT_NEAR(metresToPixels(80, 0, 16), 33.49, 0.01);
}

TEST(MapGeometry, DashLayoutRepeatsAWholeNumberOfTimes) {
    const QList<double> pattern{8, 4};
    struct Case {
        double length;
        double dash, gap; // expected after stretching
    };
    const Case cases[] = {
        {120, 8, 4},                                     // 10 repeats exactly
        {126, 126.0 / 11 * 8 / 12, 126.0 / 11 * 4 / 12}, // 10.5 -> 11 repeats, squeezed
        {125, 125.0 / 10 * 8 / 12, 125.0 / 10 * 4 / 12}, // 10.42 -> 10 repeats, stretched
        {5, 5.0 * 8 / 12, 5.0 * 4 / 12},                 // shorter than one period: one repeat
    };
    for (const Case &c : cases) {
        const QList<double> out = dashLayout(c.length, pattern);
        ASSERT_EQ(out.size(), 2);
        EXPECT_NEAR(out[0], c.dash, 1e-9) << c.length;
        EXPECT_NEAR(out[1], c.gap, 1e-9) << c.length;
        const double repeats = c.length / (out[0] + out[1]);
        EXPECT_NEAR(repeats, std::round(repeats), 1e-9) << c.length;
    }
    EXPECT_EQ(dashLayout(0, pattern), pattern);
    EXPECT_TRUE(dashLayout(100, {}).isEmpty());
}

TEST(MapGeometry, TileUrlFilling) {
    const QStringList subs{"0", "1", "2", "3", "4", "5", "6", "7"};
    struct Case {
        QString tmpl;
        QStringList subs;
        int x, y, z;
        QString url;
    };
    const Case cases[] = {
        {"https://t.example/{z}/{x}/{y}.png", {}, 3, 5, 4, "https://t.example/4/3/5.png"},
        {"https://t{s}.example/x?TILEMATRIX={z}&TILEROW={y}&TILECOL={x}", subs, 3, 5, 4,
         "https://t0.example/x?TILEMATRIX=4&TILEROW=5&TILECOL=3"},
        {"https://t{s}.example/x?TILEMATRIX={z}&TILEROW={y}&TILECOL={x}", subs, 4, 5, 4,
         "https://t1.example/x?TILEMATRIX=4&TILEROW=5&TILECOL=4"},
        {"https://t{s}.example/{z}", subs, 10, 5, 7, "https://t7.example/7"},
        {"https://t{s}.example/{z}", {}, 1, 1, 1, "https://t.example/1"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(fillTileUrl(c.tmpl, c.subs, c.x, c.y, c.z), c.url);
}

TEST(MapPath, FrameGeometryCullsAndThinsWithoutVisibleChange) {
    // A zig-zag track of 20,000 points across far more than the view.
    MapPath path;
    for (int i = 0; i < 20000; ++i)
        path.append({39.9 + i * 1e-5, 116.4 + (i % 2 ? 1e-5 : 0.0) + i * 2e-5});
    const Camera c = cam(39.95, 116.5, 17);
    const QRectF view(0, 0, 1280, 800);
    std::vector<QPolygonF> runs;
    path.prepareFrame(c, view, 3, 0.5, runs);
    ASSERT_FALSE(runs.empty());
    size_t kept = 0;
    for (const QPolygonF &run : runs) {
        kept += run.size();
        // Consecutive kept points are at least the tolerance apart (except a run's last point).
        for (qsizetype i = 1; i + 1 < run.size(); ++i)
            EXPECT_GE(QLineF(run[i - 1], run[i]).length(), 0.5 - 1e-9);
    }
    EXPECT_LT(kept, path.size() / 4);
    // Every input point inside the view lies within the tolerance of the drawn geometry.
    auto distToRuns = [&](QPointF p) {
        double best = 1e18;
        for (const QPolygonF &run : runs)
            for (qsizetype i = 1; i < run.size(); ++i) {
                const QPointF a = run[i - 1], b = run[i];
                const QPointF ab = b - a;
                const double len2 = QPointF::dotProduct(ab, ab);
                const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len2, 0.0, 1.0) : 0.0;
                best = std::min(best, QLineF(p, a + ab * t).length());
            }
        return best;
    };
    int checked = 0;
    for (size_t i = 0; i < path.size(); i += 7) {
        const QPointF s = c.toScreen(path.points()[i]);
        if (!view.contains(s))
            continue;
        ++checked;
        ASSERT_LE(distToRuns(s), 1.0) << i;
    }
    EXPECT_GT(checked, 50);
}

TEST(MapPath, SegmentsOutsideTheViewBreakTheLine) {
    MapPath path;
    const Camera c = cam(0, 0, 10, 1000, 1000);
    // In view, far out to the east, back in view.
    for (QPointF s : {QPointF(100, 500), QPointF(300, 500), QPointF(5000, 500), QPointF(6000, 500), QPointF(400, 600),
                      QPointF(200, 600)})
        path.append(c.toGeo(s));
    std::vector<QPolygonF> runs;
    path.prepareFrame(c, QRectF(0, 0, 1000, 1000), 2, 0.5, runs);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].size(), 3); // 100, 300, 5000 (the segment that leaves the view is kept)
    EXPECT_EQ(runs[1].size(), 3); // 6000, 400, 200
    EXPECT_NEAR(runs[1].last().x(), 200, 1e-6);
}
