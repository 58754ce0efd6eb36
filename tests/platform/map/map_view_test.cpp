// The map view offscreen: what it draws (sampled pixels) and how it answers input.
#include "map_fixture.h"

#include "reactive/scheduler.h"

using namespace sv::map;
using testsupport::TileServer;

namespace {
// A 512 x 256 view at zoom 1 whose top half of the world shows tiles 1/0/0 and 1/1/0 exactly.
Camera renderCamera() { return Camera{unproject({0.5, 0.25}), 1.0, QSizeF(512, 256)}; }
QString coord(GeoPoint g) {
    return QStringLiteral("QtPositioning.coordinate(%1, %2)").arg(g.lat, 0, 'f', 12).arg(g.lon, 0, 'f', 12);
}
// A view at `cam` with one red line "track" from a to b.
std::unique_ptr<MapFixture> trackFixture(const Camera &cam, GeoPoint a, GeoPoint b, int lineWidth) {
    return std::make_unique<MapFixture>(QStringLiteral(R"(
        import QtQuick
        import QtPositioning
        import Skyvane.Map 1.0
        MapView {
            objectName: "map"; width: %1; height: %2
            initialCenter: %3; initialZoom: %4
            MapPolyline { objectName: "track"; path: [%5, %6]; color: "#ffff0000"; lineWidth: %7 }
        })")
                                            .arg(cam.viewport.width())
                                            .arg(cam.viewport.height())
                                            .arg(coord(cam.center))
                                            .arg(cam.zoom)
                                            .arg(coord(a), coord(b))
                                            .arg(lineWidth)
                                            .toUtf8());
}
} // namespace

TEST(MapView, RendersTilesLineCircleAndCentredMarker) {
    TileServer server;
    ASSERT_TRUE(server.start());
    const Camera cam = renderCamera();
    const GeoPoint lineA = cam.toGeo({60, 200}), lineB = cam.toGeo({460, 200});
    const GeoPoint circle = cam.toGeo({400, 80});
    const double radiusMetres = 20.0 / metresToPixels(1.0, circle.lat, 1.0);
    MapFixture f(QStringLiteral(R"(
        import QtQuick
        import QtPositioning
        import Skyvane.Map 1.0
        MapView {
            objectName: "map"; width: 512; height: 256
            initialCenter: %1; initialZoom: 1
            MapTileLayer { urlTemplate: "%2/{z}/{x}/{y}.png"; minZoom: 0; maxZoom: 19 }
            MapPolyline { path: [%3, %4]; color: "#ffff0000"; lineWidth: 6 }
            MapCircle { center: %5; radius: %6; color: "#ff0000ff" }
            MapMarker {
                coordinate: %1; width: 20; height: 20
                Rectangle { anchors.fill: parent; color: "#00ff00" }
            }
        })")
                     .arg(coord(cam.center), server.baseUrl(), coord(lineA), coord(lineB), coord(circle))
                     .arg(radiusMetres, 0, 'f', 3)
                     .toUtf8());
    ASSERT_TRUE(f.view);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.view->loadedTiles() == 2 && f.view->pendingTiles() == 0; }, 5000));
    EXPECT_EQ(server.requestCount(), 2);
    QImage img;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            img = f.grab();
            return sameColor(img.pixelColor(20, 20), TileServer::tileColor(1, 0, 0));
        },
        2000));
    struct Sample {
        const char *what;
        QPoint at;
        QColor color;
        bool equal;
    };
    const Sample samples[] = {
        {"tile 1/0/0", {20, 20}, TileServer::tileColor(1, 0, 0), true},
        {"tile 1/1/0", {256 + 20, 20}, TileServer::tileColor(1, 1, 0), true},
        {"line", {200, 200}, QColor(255, 0, 0), true},
        {"beside the line", {200, 210}, QColor(255, 0, 0), false},
        {"circle centre", {400, 80}, QColor(0, 0, 255), true},
        {"circle inside its radius", {400, 97}, QColor(0, 0, 255), true},
        {"outside the circle", {400, 104}, QColor(0, 0, 255), false},
        {"marker centre", {256, 128}, QColor(0, 255, 0), true},
        {"marker edge", {256 + 8, 128 - 8}, QColor(0, 255, 0), true},
        {"beside the marker", {256 + 13, 128}, QColor(0, 255, 0), false},
    };
    for (const Sample &s : samples)
        EXPECT_EQ(sameColor(img.pixelColor(s.at), s.color), s.equal)
            << s.what << " " << img.pixelColor(s.at).name().toStdString();
}

// On the scene graph's hardware path (a GL window without depth or stencil buffers, as the
// program opens its windows) an opaque tile is drawn without blending and a half-seen layer through
// the blended material. Run on a display by the "tst_map_gpu" test; skipped on the software
// renderer, which draws tiles with its own image nodes.
TEST(MapViewOnGpu, OpaqueAndHalfSeenTilesShowTheirColours) {
    TileServer server;
    ASSERT_TRUE(server.start());
    const Camera cam = renderCamera();
    const auto fixture = [&](double opacity) {
        return std::make_unique<MapFixture>(QStringLiteral(R"(
            import QtQuick
            import QtPositioning
            import Skyvane.Map 1.0
            MapView {
                objectName: "map"; width: 512; height: 256
                initialCenter: %1; initialZoom: 1; backgroundColor: "#000000"
                MapTileLayer { urlTemplate: "%2/{z}/{x}/{y}.png"; minZoom: 0; maxZoom: 19; opacity: %3 }
            })")
                                                .arg(coord(cam.center), server.baseUrl())
                                                .arg(opacity)
                                                .toUtf8());
    };
    for (const double opacity : {1.0, 0.5}) {
        auto f = fixture(opacity);
        ASSERT_TRUE(f->view);
        if (f->window.rendererInterface()->graphicsApi() == QSGRendererInterface::Software)
            GTEST_SKIP() << "the software renderer has no hardware path";
        ASSERT_TRUE(QTest::qWaitFor([&] { return f->view->loadedTiles() == 2; }, 5000));
        const auto expected = [&](QColor c) {
            return QColor::fromRgbF(c.redF() * opacity, c.greenF() * opacity, c.blueF() * opacity);
        };
        QImage img;
        const bool shown = QTest::qWaitFor(
            [&] {
                img = f->grab();
                return sameColor(img.pixelColor(20, 20), expected(TileServer::tileColor(1, 0, 0)));
            },
            2000);
        EXPECT_TRUE(shown) << "opacity " << opacity << ": " << img.pixelColor(20, 20).name().toStdString();
        // Each tile is two triangles: both halves of both tiles, near every corner.
        for (const int tx : {0, 1}) {
            const QColor want = expected(TileServer::tileColor(1, tx, 0));
            for (const QPoint corner : {QPoint(4, 4), QPoint(251, 4), QPoint(4, 251), QPoint(251, 251)}) {
                const QPoint at = corner + QPoint(256 * tx, 0);
                EXPECT_TRUE(sameColor(img.pixelColor(at), want))
                    << "opacity " << opacity << " at " << at.x() << "," << at.y() << ": "
                    << img.pixelColor(at).name().toStdString();
            }
        }
    }
}

// A growing track is stroked on the kept line image point by point: what is drawn must equal a
// full redraw, and a path change after appends (clear) must not leave the old strokes behind.
TEST(MapView, AGrowingLineShowsEachNewPartAndAClearedOneNothing) {
    const Camera cam = renderCamera();
    const GeoPoint a = cam.toGeo({60, 200}), b = cam.toGeo({260, 200});
    const auto fixture = trackFixture(cam, a, b, 6);
    MapFixture &f = *fixture;
    ASSERT_TRUE(f.view);
    auto *track = f.view->findChild<MapPolyline *>(QStringLiteral("track"));
    ASSERT_TRUE(track);
    const QColor red(255, 0, 0);
    auto redAt = [&](QPoint at) {
        bool seen = false;
        QTest::qWaitFor([&] { return seen = sameColor(f.grab().pixelColor(at), red); }, 1000);
        return seen;
    };
    EXPECT_TRUE(redAt({160, 200}));
    EXPECT_FALSE(sameColor(f.grab().pixelColor(400, 100), red));

    // Two appends: the first leg turns up to (400, 100), the second runs left along y = 100.
    const GeoPoint c = cam.toGeo({400, 100}), d = cam.toGeo({300, 100});
    track->appendCoordinate(QGeoCoordinate(c.lat, c.lon));
    EXPECT_TRUE(redAt({330, 150})); // middle of the leg (260,200) -> (400,100)
    track->appendCoordinate(QGeoCoordinate(d.lat, d.lon));
    EXPECT_TRUE(redAt({350, 100}));
    EXPECT_TRUE(redAt({160, 200})); // the first part is still there

    track->clear();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QImage img = f.grab();
            return !sameColor(img.pixelColor(160, 200), red) && !sameColor(img.pixelColor(350, 100), red);
        },
        1000));
}

// A pan only moves what is drawn: once the tiles of the area are in, panning over it makes no
// texture and builds no line or circle mesh, yet everything is drawn where the camera says.
TEST(MapView, APanMakesNoTextureAndRebuildsNoMesh) {
    TileServer server;
    ASSERT_TRUE(server.start());
    const Camera cam{GeoPoint{40, 116}, 4.0, QSizeF(512, 256)};
    const GeoPoint a = cam.toGeo({60, 200}), b = cam.toGeo({460, 200});
    MapFixture f(QStringLiteral(R"(
        import QtQuick
        import QtPositioning
        import Skyvane.Map 1.0
        MapView {
            objectName: "map"; width: 512; height: 256
            initialCenter: %1; initialZoom: 4
            MapTileLayer { urlTemplate: "%2/{z}/{x}/{y}.png"; minZoom: 0; maxZoom: 19 }
            MapPolyline { path: [%3, %4]; color: "#ffff0000"; lineWidth: 6 }
            MapCircle { center: %1; radius: 100000; color: "#ff0000ff" }
        })")
                     .arg(coord(cam.center), server.baseUrl(), coord(a), coord(b))
                     .toUtf8());
    ASSERT_TRUE(f.view);
    MapController *ctrl = f.view->controller();
    auto settleAt = [&](const Camera &c) {
        ctrl->move(c.center, c.zoom);
        if (!QTest::qWaitFor([&] { return f.view->pendingTiles() == 0 && f.view->loader().isIdle(); }, 5000))
            return false;
        f.view->update(); // a frame with every tile in
        return f.nextFrame();
    };
    // Load the tiles of the whole area the pans below cover.
    const QPointF offsets[] = {{0, 0}, {-120, -70}, {120, -70}, {120, 70}, {-120, 70}, {0, 0}};
    for (const QPointF d : offsets)
        ASSERT_TRUE(settleAt(cam.pannedBy(d)));
    const int textures = f.view->textureUploadCount(), meshes = f.view->meshBuildCount();
    EXPECT_EQ(textures, f.view->loadedTiles());
    // Opaque tiles cover the view: no background fill is drawn under them.
    EXPECT_FALSE(f.view->backgroundDrawn());
    EXPECT_EQ(meshes, 2); // the line and the circle
    const int requests = server.requestCount();

    for (const QPointF d : {QPointF(-100, 0), QPointF(100, 50), QPointF(37.5, -60.25), QPointF(-40, 30)}) {
        const Camera c = cam.pannedBy(d);
        ctrl->move(c.center, c.zoom);
        ASSERT_TRUE(f.nextFrame());
        const QImage img = f.grab();
        // The line follows the pan (drawn at y = 200 + dy), as does the circle's centre.
        const QPointF onLine = c.toScreen(cam.toGeo({256, 200}));
        EXPECT_TRUE(sameColor(img.pixelColor(onLine.toPoint()), QColor(255, 0, 0))) << d.x() << "," << d.y();
        const QPointF centre = c.toScreen(cam.center);
        EXPECT_TRUE(sameColor(img.pixelColor(centre.toPoint()), QColor(0, 0, 255))) << d.x() << "," << d.y();
    }
    EXPECT_EQ(f.view->textureUploadCount(), textures);
    EXPECT_EQ(f.view->meshBuildCount(), meshes);
    EXPECT_EQ(server.requestCount(), requests);

    // A zoom builds the meshes again (widths stay in screen pixels) but keeps every texture.
    ctrl->move(cam.center, 4.3);
    ASSERT_TRUE(f.nextFrame());
    EXPECT_EQ(f.view->meshBuildCount(), meshes + 2);
    EXPECT_EQ(f.view->textureUploadCount(), textures);

    // Zoomed out past the world's top and bottom edges, the background shows there again.
    ASSERT_TRUE(settleAt(Camera{cam.center, 0.5, cam.viewport}));
    EXPECT_TRUE(f.view->backgroundDrawn());
}

// A point added to a track that moves no pixel (within half a pixel of the drawn end, or off
// the view) does not make the map draw a frame; one that shows does.
TEST(MapView, AnAppendThatMovesNoPixelDrawsNoFrame) {
    const Camera cam{GeoPoint{40, 116}, 6.0, QSizeF(512, 256)};
    const GeoPoint a = cam.toGeo({60, 200}), b = cam.toGeo({260, 200});
    const auto fixture = trackFixture(cam, a, b, 3);
    MapFixture &f = *fixture;
    ASSERT_TRUE(f.view);
    auto *track = f.view->findChild<MapPolyline *>(QStringLiteral("track"));
    ASSERT_TRUE(track);
    f.nextFrame();
    const qint64 syncs = MapView::syncTotals().syncs;
    const GeoPoint near = cam.toGeo({260.2, 200.1});
    track->appendPoint(near);
    EXPECT_FALSE(f.nextFrame(300));
    // Off the view: from far outside to farther outside.
    track->appendPoint(cam.toGeo({-3000, 200}));
    EXPECT_TRUE(f.nextFrame()); // the leg back into view shows
    const qint64 afterVisible = MapView::syncTotals().syncs;
    EXPECT_GT(afterVisible, syncs);
    track->appendPoint(cam.toGeo({-3000, 900}));
    EXPECT_FALSE(f.nextFrame(300));
    EXPECT_EQ(MapView::syncTotals().syncs, afterVisible);
    EXPECT_EQ(track->pointCount(), 5);
}

TEST(MapView, FallsBackToALoadedParentWhileATileLoads) {
    TileServer server;
    ASSERT_TRUE(server.start());
    const Camera cam = renderCamera();
    MapFixture f(QStringLiteral(R"(
        import QtQuick
        import QtPositioning
        import Skyvane.Map 1.0
        MapView {
            objectName: "map"; width: 512; height: 256
            initialCenter: %1; initialZoom: 1
            MapTileLayer { urlTemplate: "%2/{z}/{x}/{y}.png"; minZoom: 0; maxZoom: 19 }
        })")
                     .arg(coord(cam.center), server.baseUrl())
                     .toUtf8());
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.view->pendingTiles() == 0; }, 5000));
    // Zoom in one level while the server is slow: the level-1 tiles stand in, scaled.
    server.setResponseDelayMs(2000);
    f.view->controller()->move(cam.center, 2.0);
    ASSERT_TRUE(f.nextFrame());
    ASSERT_GT(f.view->pendingTiles(), 0);
    const QImage img = f.grab();
    // Tile 1/0/0's plain corner, doubled, lies at the view's top-left region (x 0..256 of the
    // zoomed view shows the right half of 1/0/0).
    const QPointF p = Camera{cam.center, 2.0, QSizeF(512, 256)}.worldToScreen({20.0 / 512, 20.0 / 512});
    if (QRectF(0, 0, 512, 256).contains(p))
        EXPECT_TRUE(sameColor(img.pixelColor(p.toPoint()), TileServer::tileColor(1, 0, 0)));
    // Nowhere is the grey background showing.
    int grey = 0;
    for (int y = 0; y < img.height(); y += 16)
        for (int x = 0; x < img.width(); x += 16)
            grey += sameColor(img.pixelColor(x, y), QColor(0xE0, 0xE0, 0xE0), 1);
    EXPECT_EQ(grey, 0);
}

class MapInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        f = std::make_unique<MapFixture>(QByteArray(R"(
            import QtQuick
            import QtPositioning
            import Skyvane.Map 1.0
            Item {
                width: 512; height: 256
                MapView {
                    objectName: "map"; anchors.fill: parent
                    initialCenter: QtPositioning.coordinate(40, 116); initialZoom: 10
                    MapMarker {
                        objectName: "pin"; coordinate: QtPositioning.coordinate(40, 116)
                        width: 40; height: 50; alignment: MapMarker.BottomCenter; gesturesEnabled: true
                    }
                    MapMarker {
                        objectName: "empty"; coordinate: QtPositioning.coordinate(40, 116.2)
                        width: 0; height: 0; gesturesEnabled: true
                    }
                    MapMarker {
                        objectName: "plain"; coordinate: QtPositioning.coordinate(40, 115.8)
                        width: 40; height: 40
                    }
                }
            })"));
        ASSERT_TRUE(f->view);
        ctrl = f->view->controller();
        pin = f->view->findChild<MapMarker *>(QStringLiteral("pin"));
        ASSERT_TRUE(pin);
        f->nextFrame();
    }
    QPoint screenOf(double lat, double lon) { return ctrl->toScreen(GeoPoint{lat, lon}).toPoint(); }

    sv::ScopedManualClock clock;
    std::unique_ptr<MapFixture> f;
    MapController *ctrl = nullptr;
    MapMarker *pin = nullptr;
};

TEST_F(MapInputTest, TapAndLongPressGiveScreenAndMapPositions) {
    QSignalSpy taps(f->view, &MapView::tapped);
    QSignalSpy longPresses(f->view, &MapView::longPressed);
    const QPoint at(60, 200);
    QTest::mouseClick(&f->window, Qt::LeftButton, {}, at);
    // A tap is told once no second press can follow.
    clock.clock.advance(MapView::doubleTapIntervalMs() - 1);
    EXPECT_EQ(taps.count(), 0);
    clock.clock.advance(1);
    ASSERT_EQ(taps.count(), 1);
    EXPECT_EQ(taps.first().at(0).toPointF(), QPointF(at));
    const auto tapped = taps.first().at(1).value<QGeoCoordinate>();
    const GeoPoint expected = ctrl->toGeo(at);
    EXPECT_NEAR(tapped.latitude(), expected.lat, 1e-9);
    EXPECT_NEAR(tapped.longitude(), expected.lon, 1e-9);

    // Held for the long-press time: a long press, and no tap on release.
    QTest::mousePress(&f->window, Qt::LeftButton, {}, at);
    clock.clock.advance(MapView::kLongPressMs - 1);
    EXPECT_EQ(longPresses.count(), 0);
    clock.clock.advance(1);
    ASSERT_EQ(longPresses.count(), 1);
    EXPECT_EQ(longPresses.first().at(0).toPointF(), QPointF(at));
    QTest::mouseRelease(&f->window, Qt::LeftButton, {}, at);
    clock.clock.advance(MapView::doubleTapIntervalMs());
    EXPECT_EQ(taps.count(), 1);
}

TEST_F(MapInputTest, MarkerTapAndPanWinOverTheMapDrag) {
    QSignalSpy mapTaps(f->view, &MapView::tapped);
    QSignalSpy markerTaps(pin, &MapMarker::tapped);
    QSignalSpy started(pin, &MapMarker::panStarted);
    QSignalSpy updated(pin, &MapMarker::panUpdated);
    QSignalSpy ended(pin, &MapMarker::panEnded);
    QSignalSpy camera(ctrl, &MapController::cameraEvent);
    // The pin hangs below its point: its body is 25 px under the point.
    const QPoint point = screenOf(40, 116);
    const QPoint body = point + QPoint(0, 25);
    QTest::mouseClick(&f->window, Qt::LeftButton, {}, body);
    EXPECT_EQ(markerTaps.count(), 1);
    EXPECT_EQ(mapTaps.count(), 0);

    QTest::mousePress(&f->window, Qt::LeftButton, {}, body);
    for (int i = 1; i <= 5; ++i)
        QTest::mouseMove(&f->window, body + QPoint(10 * i, 0));
    QTest::mouseRelease(&f->window, Qt::LeftButton, {}, body + QPoint(50, 0));
    EXPECT_EQ(started.count(), 1);
    EXPECT_GE(updated.count(), 3);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(camera.count(), 0); // the map did not move
    const auto last = updated.last();
    EXPECT_EQ(last.at(0).toPointF(), QPointF(body + QPoint(50, 0)));
    const GeoPoint under = ctrl->toGeo(QPointF(body + QPoint(50, 0)));
    EXPECT_NEAR(last.at(1).value<QGeoCoordinate>().longitude(), under.lon, 1e-9);

    // A 0 x 0 marker and a marker without gestures take no input: the map gets the tap.
    QTest::mouseClick(&f->window, Qt::LeftButton, {}, screenOf(40, 116.2));
    QTest::mouseClick(&f->window, Qt::LeftButton, {}, screenOf(40, 115.8));
    clock.clock.advance(MapView::doubleTapIntervalMs());
    EXPECT_EQ(mapTaps.count(), 2);
}

TEST_F(MapInputTest, KeyboardAndDoubleClickMoveTheCameraWithTheirKinds) {
    QSignalSpy camera(ctrl, &MapController::cameraEvent);
    f->view->forceActiveFocus();
    QTest::keyClick(&f->window, Qt::Key_Plus);
    QTest::mouseDClick(&f->window, Qt::LeftButton, {}, QPoint(100, 100));
    ASSERT_GE(camera.count(), 2);
    EXPECT_EQ(camera.at(0).at(0).value<MapCameraEvent>().kind, MapCameraEventKind::Keyboard);
    EXPECT_EQ(camera.last().at(0).value<MapCameraEvent>().kind, MapCameraEventKind::DoubleClick);
    EXPECT_DOUBLE_EQ(ctrl->zoom(), 12.0);
}

// Clicks at several speeds: a tap is a click that no second press follows within the double-click
// interval; the first click of a double click is no tap, and a drag is none either.
TEST_F(MapInputTest, TapsAreToldApartFromDoubleClicksAndDrags) {
    const int gap = MapView::doubleTapIntervalMs();
    const QPoint at(60, 200), far(300, 60);
    struct Step {
        enum Kind { Press, Release, Move, Wait } kind;
        QPoint pos;
        int ms = 0;
    };
    using S = Step;
    struct Case {
        const char *name;
        std::vector<Step> steps;
        int taps;
        double zoom;
    };
    const Case cases[] = {
        {"quick click", {{S::Press, at}, {S::Release, at}}, 1, 10},
        {"slow click, held 300 ms", {{S::Press, at}, {S::Wait, {}, 300}, {S::Release, at}}, 1, 10},
        {"two clicks a double-click time apart",
         {{S::Press, at}, {S::Release, at}, {S::Wait, {}, gap + 20}, {S::Press, at}, {S::Release, at}},
         2,
         10},
        {"double click",
         {{S::Press, at}, {S::Release, at}, {S::Wait, {}, 120}, {S::Press, at}, {S::Release, at}},
         0,
         11},
        {"double click with a slow second press",
         {{S::Press, at},
          {S::Wait, {}, 150},
          {S::Release, at},
          {S::Wait, {}, gap - 50},
          {S::Press, at},
          {S::Wait, {}, 300},
          {S::Release, at}},
         0,
         11},
        {"two quick clicks far apart",
         {{S::Press, at}, {S::Release, at}, {S::Wait, {}, 80}, {S::Press, far}, {S::Release, far}},
         2,
         10},
        {"drag",
         {{S::Press, at},
          {S::Move, at + QPoint(20, 0)},
          {S::Move, at + QPoint(40, 0)},
          {S::Release, at + QPoint(40, 0)}},
         0,
         10},
    };
    for (const Case &c : cases) {
        ctrl->move(GeoPoint{40, 116}, 10);
        QSignalSpy taps(f->view, &MapView::tapped);
        for (const Step &s : c.steps) {
            switch (s.kind) {
                case S::Press: QTest::mousePress(&f->window, Qt::LeftButton, {}, s.pos); break;
                case S::Release: QTest::mouseRelease(&f->window, Qt::LeftButton, {}, s.pos); break;
                case S::Move: QTest::mouseMove(&f->window, s.pos); break;
                case S::Wait: clock.clock.advance(s.ms); break;
            }
        }
        clock.clock.advance(gap + 1000);
        EXPECT_EQ(taps.count(), c.taps) << c.name;
        EXPECT_DOUBLE_EQ(ctrl->zoom(), c.zoom) << c.name;
    }
}

// Double tap, then hold the second press and drag: down zooms in, up zooms out, about the point
// of the double tap, which stays under the pointer's start; no tap and no fling.
TEST_F(MapInputTest, DoubleTapAndDragZooms) {
    struct Case {
        int dy;
        double zoom;
    };
    for (const Case c : {Case{100, 11}, Case{-200, 8}, Case{50, 10.5}}) {
        ctrl->move(GeoPoint{40, 116}, 10);
        const QPoint at(200, 120);
        const GeoPoint under = ctrl->toGeo(at);
        QSignalSpy taps(f->view, &MapView::tapped);
        QSignalSpy camera(ctrl, &MapController::cameraEvent);
        QTest::mouseClick(&f->window, Qt::LeftButton, {}, at);
        clock.clock.advance(100);
        QTest::mousePress(&f->window, Qt::LeftButton, {}, at);
        for (int i = 1; i <= 10; ++i)
            QTest::mouseMove(&f->window, at + QPoint(0, c.dy * i / 10));
        QTest::mouseRelease(&f->window, Qt::LeftButton, {}, at + QPoint(0, c.dy));
        clock.clock.advance(2000);
        EXPECT_EQ(taps.count(), 0) << c.dy;
        EXPECT_NEAR(ctrl->zoom(), c.zoom, 1e-9) << c.dy;
        const QPointF back = ctrl->toScreen(under);
        EXPECT_NEAR(back.x(), at.x(), 1e-6) << c.dy;
        EXPECT_NEAR(back.y(), at.y(), 1e-6) << c.dy;
        ASSERT_GE(camera.count(), 1);
        for (const auto &e : camera)
            EXPECT_EQ(e.at(0).value<MapCameraEvent>().kind, MapCameraEventKind::DoubleClick) << c.dy;
    }
}

// Dragging across 180° longitude: the camera comes back in from the other side, the tiles of
// both edges of the world are shown side by side, and a marker beyond the line is placed on the
// copy of the world in view.
TEST(MapView, PansAcrossTheAntimeridian) {
    sv::ScopedManualClock clock;
    TileServer server;
    ASSERT_TRUE(server.start());
    MapFixture f(QStringLiteral(R"(
        import QtQuick
        import QtPositioning
        import Skyvane.Map 1.0
        MapView {
            objectName: "map"; width: 512; height: 256
            initialCenter: QtPositioning.coordinate(0, 179.5); initialZoom: 3
            MapTileLayer { urlTemplate: "%1/{z}/{x}/{y}.png"; minZoom: 0; maxZoom: 19 }
            MapMarker {
                objectName: "east"; coordinate: QtPositioning.coordinate(0, -179.5); width: 10; height: 10
                Rectangle { anchors.fill: parent; color: "#00ff00" }
            }
        })")
                     .arg(server.baseUrl())
                     .toUtf8());
    ASSERT_TRUE(f.view);
    MapController *ctrl = f.view->controller();
    const double pxPerDegree = worldSize(3) / 360.0;
    // Content follows the pointer: dragging left by 2 degrees' worth looks 2 degrees further east.
    const QPoint start(300, 128);
    QTest::mousePress(&f.window, Qt::LeftButton, {}, start);
    for (int i = 1; i <= 8; ++i)
        QTest::mouseMove(&f.window, start - QPoint(qRound(2 * pxPerDegree * i / 8), 0));
    QTest::mouseRelease(&f.window, Qt::LeftButton, {}, start - QPoint(qRound(2 * pxPerDegree), 0));
    const double dragged = qRound(2 * pxPerDegree) / pxPerDegree;
    EXPECT_NEAR(ctrl->center().lon, 179.5 + dragged - 360.0, 1e-6);
    EXPECT_GE(ctrl->center().lon, -180.0);
    // The marker at -179.5 sits one degree west of the centre, not a world away.
    auto *east = f.view->findChild<QQuickItem *>(QStringLiteral("east"));
    ASSERT_TRUE(east);
    f.nextFrame();
    EXPECT_NEAR(east->x() + east->width() / 2, 256 - (dragged - 1.0) * pxPerDegree, 1.0);
    // Tiles of level 3: column 7 (west of 180°) left of the line, column 0 right of it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.view->pendingTiles() == 0 && f.view->loadedTiles() >= 4; }, 5000));
    const double lineX = 256 - (dragged - 0.5) * pxPerDegree; // where 180° lies on screen
    QImage img;
    const QPoint west(int(lineX) - 20, 20), eastOfLine(int(lineX) + 20, 20);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            img = f.grab();
            return sameColor(img.pixelColor(eastOfLine), TileServer::tileColor(3, 0, 3));
        },
        3000))
        << img.pixelColor(eastOfLine).name().toStdString();
    EXPECT_TRUE(sameColor(img.pixelColor(west), TileServer::tileColor(3, 7, 3)))
        << img.pixelColor(west).name().toStdString();
}
