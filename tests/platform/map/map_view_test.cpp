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

// A growing track is stroked on the kept line image point by point: what is drawn must equal a
// full redraw, and a path change after appends (clear) must not leave the old strokes behind.
TEST(MapView, AGrowingLineShowsEachNewPartAndAClearedOneNothing) {
    const Camera cam = renderCamera();
    const GeoPoint a = cam.toGeo({60, 200}), b = cam.toGeo({260, 200});
    MapFixture f(QStringLiteral(R"(
        import QtQuick
        import QtPositioning
        import Skyvane.Map 1.0
        MapView {
            objectName: "map"; width: 512; height: 256
            initialCenter: %1; initialZoom: 1
            MapPolyline { objectName: "track"; path: [%2, %3]; color: "#ffff0000"; lineWidth: 6 }
        })")
                     .arg(coord(cam.center), coord(a), coord(b))
                     .toUtf8());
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
    EXPECT_TRUE(QTest::qWaitFor([&] {
        const QImage img = f.grab();
        return !sameColor(img.pixelColor(160, 200), red) && !sameColor(img.pixelColor(350, 100), red);
    }, 1000));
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
