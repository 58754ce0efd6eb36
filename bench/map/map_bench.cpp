// The map's real frames: a MapView in a window with a 100,000-point flown track in view over
// loopback tiles, each frame a pan (or a wheel zoom step) followed by the scene graph's sync and
// render up to the swap; beside the same window with no map (the machine's floor). Also the
// parts that run only sometimes: a track mesh build (on a zoom change) and track appends.
//   DISPLAY=:N build/default/bin/bench_map      (under Xvfb: OpenGL on the software rasteriser)
// Offscreen (no DISPLAY) Qt Quick falls back to its software renderer, which draws lines with
// a painter on every frame: those figures say little about the real screen.
// Counters per frame: map_sync_us is the view's own CPU time (its scene graph sync, as
// MapView::lastSyncNanos reports it), render_ms the render pass, uploads and mesh_builds what
// the frames made (0 on a pan).
#include "map/map_geometry.h"
#include "map/map_mesh.h"
#include "map/map_path.h"
#include "map/map_qml.h"
#include "map/map_view.h"
#include "support/flight_pattern.h"
#include "support/tile_server.h"
#include "utils/map_util.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QSurfaceFormat>
#include <QTest>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

using namespace sv::map;

namespace {
const std::vector<GeoPoint> &track100k() {
    static const std::vector<GeoPoint> t = sv::test::twoHourFlight(100000, {39.9042, 116.4074});
    return t;
}

// The middle of the track's bounding box.
GeoPoint trackCentre() {
    double s = 90, n = -90, w = 180, e = -180;
    for (const GeoPoint &p : track100k()) {
        s = std::min(s, p.lat), n = std::max(n, p.lat), w = std::min(w, p.lon), e = std::max(e, p.lon);
    }
    return {(s + n) / 2, (w + e) / 2};
}

constexpr QSize kWindow(1280, 800);

// One window for the whole run: a map with tiles and the track, or (empty) a plain rectangle.
struct Scene {
    explicit Scene(bool withMap) {
        registerQmlTypes();
        window.resize(kWindow);
        QByteArray qml;
        if (withMap) {
            server.start();
            qml = QStringLiteral(R"(
                import QtQuick
                import Skyvane.Map 1.0
                MapView {
                    objectName: "map"; width: %1; height: %2
                    MapTileLayer { urlTemplate: "%3/{z}/{x}/{y}.png"; minZoom: 0; maxZoom: 19 }
                    MapPolyline { objectName: "track"; color: "#cc2196f3"; lineWidth: 3 }
                })")
                      .arg(kWindow.width())
                      .arg(kWindow.height())
                      .arg(server.baseUrl())
                      .toUtf8();
        } else {
            qml = QStringLiteral("import QtQuick\nRectangle { width: %1; height: %2; color: \"#e0e0e0\" }")
                      .arg(kWindow.width())
                      .arg(kWindow.height())
                      .toUtf8();
        }
        QQmlComponent comp(&engine);
        comp.setData(qml, QUrl(QStringLiteral("qrc:/bench/Map.qml")));
        root.reset(qobject_cast<QQuickItem *>(comp.create()));
        if (!root)
            qFatal("%s", qPrintable(comp.errorString()));
        root->setParentItem(window.contentItem());
        view = qobject_cast<MapView *>(root.get());
        if (view) {
            view->setMemoryTileLimit(600);
            root->findChild<MapPolyline *>(QStringLiteral("track"))->setPoints(track100k());
        }
        QObject::connect(
            &window, &QQuickWindow::beforeRendering, &window, [this] { renderClock.start(); }, Qt::DirectConnection);
        QObject::connect(
            &window, &QQuickWindow::afterRendering, &window,
            [this] { renderNanos.fetch_add(renderClock.nsecsElapsed(), std::memory_order_relaxed); },
            Qt::DirectConnection);
        window.show();
        QTest::qWaitForWindowExposed(&window);
    }
    // Moves the camera (or changes the rectangle) and waits for the frame to be swapped.
    bool frame(const Camera *cam, int i) {
        QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
        if (view)
            view->controller()->move(cam->center, cam->zoom);
        else
            root->setProperty("color", (i & 1) ? QColor(0xe0, 0xe0, 0xe0) : QColor(0xe1, 0xe1, 0xe1));
        return swapped.wait(2000);
    }
    void settle(const Camera &cam) {
        frame(&cam, 0);
        QTest::qWaitFor([&] { return view->pendingTiles() == 0 && view->loader().isIdle(); }, 20000);
        frame(&cam, 0);
    }

    testsupport::TileServer server;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> root;
    MapView *view = nullptr;
    QElapsedTimer renderClock;
    std::atomic<qint64> renderNanos{0};
};

Scene &mapScene() {
    static Scene s(true);
    return s;
}
Scene &emptyScene() {
    static Scene s(false);
    return s;
}

void reportFrames(benchmark::State &state, Scene &s, qint64 renderBefore, int uploadsBefore, int buildsBefore,
                  const MapView::SyncTotals &syncBefore, int missed) {
    const double frames = static_cast<double>(state.iterations());
    state.counters["render_ms"] = (s.renderNanos.load() - renderBefore) / 1e6 / frames; // the render thread's pass
    if (s.view) {
        const MapView::SyncTotals now = MapView::syncTotals();
        state.counters["map_sync_us"] =
            (now.nanos - syncBefore.nanos) / 1e3 / std::max<qint64>(now.syncs - syncBefore.syncs, 1);
        state.counters["uploads"] = s.view->textureUploadCount() - uploadsBefore;
        state.counters["mesh_builds"] = s.view->meshBuildCount() - buildsBefore;
    }
    state.counters["missed_frames"] = missed;
}

// Panning over the track, a few pixels a frame to and fro across a view's width of tiles
// already loaded. Arg: the zoom (12: the whole track in view; 15: following the aircraft).
void BM_MapPanFrame100k(benchmark::State &state) {
    Scene &s = mapScene();
    const Camera start{trackCentre(), static_cast<double>(state.range(0)), QSizeF(kWindow.width(), kWindow.height())};
    for (int step = -2; step <= 2; ++step)
        s.settle(start.pannedBy({320.0 * step, 0}));
    s.settle(start);
    const qint64 render = s.renderNanos.load();
    const int uploads = s.view->textureUploadCount(), builds = s.view->meshBuildCount();
    const MapView::SyncTotals sync = MapView::syncTotals();
    int i = 0, missed = 0;
    for (auto _ : state) {
        // A triangle wave of 120 frames over +-600 px.
        const int phase = i % 120;
        const double x = (phase < 60 ? phase : 120 - phase) * 20.0 - 600.0;
        const Camera cam = start.pannedBy({x + 0.37 * (i % 3), 0.0});
        missed += s.frame(&cam, i) ? 0 : 1;
        ++i;
    }
    reportFrames(state, s, render, uploads, builds, sync, missed);
}
BENCHMARK(BM_MapPanFrame100k)->Arg(12)->Arg(15)->Unit(benchmark::kMillisecond)->Iterations(360);

// Wheel steps of half a level in and out about the centre with the whole track in view: every
// frame builds the track mesh for its zoom (the tiles of both levels are loaded first).
void BM_MapWheelZoomFrame100k(benchmark::State &state) {
    Scene &s = mapScene();
    const Camera base{trackCentre(), 12.0, QSizeF(kWindow.width(), kWindow.height())};
    for (double z : {12.0, 12.5, 13.0, 12.0})
        s.settle(Camera{base.center, z, base.viewport});
    const qint64 render = s.renderNanos.load();
    const int uploads = s.view->textureUploadCount(), builds = s.view->meshBuildCount();
    const MapView::SyncTotals sync = MapView::syncTotals();
    int i = 0, missed = 0;
    for (auto _ : state) {
        const Camera cam{base.center, 12.0 + 0.5 * (i % 3), base.viewport};
        missed += s.frame(&cam, i) ? 0 : 1;
        ++i;
    }
    reportFrames(state, s, render, uploads, builds, sync, missed);
}
BENCHMARK(BM_MapWheelZoomFrame100k)->Unit(benchmark::kMillisecond)->Iterations(120);

// The same window with no map, a frame per iteration: the floor of the machine's frame.
void BM_EmptyWindowFrame(benchmark::State &state) {
    Scene &s = emptyScene();
    const qint64 render = s.renderNanos.load();
    int i = 0, missed = 0;
    for (auto _ : state)
        missed += s.frame(nullptr, i++) ? 0 : 1;
    reportFrames(state, s, render, 0, 0, {}, missed);
}
BENCHMARK(BM_EmptyWindowFrame)->Unit(benchmark::kMillisecond)->Iterations(360);

// The track's mesh for one zoom (what a zoom change costs on top of a frame), the whole track
// in view at zoom 12, following at 16.
void BM_TrackMeshBuild100k(benchmark::State &state) {
    MapPath path;
    path.assign(track100k());
    const double zoom = static_cast<double>(state.range(0));
    const double ws = worldSize(zoom);
    const auto &world = path.worldPoints();
    Mesh mesh;
    std::vector<QPointF> pts;
    for (auto _ : state) {
        pts.clear();
        for (std::uint32_t i : path.levelIndices(MapPath::levelFor(zoom)))
            pts.push_back({(world[i].x - world[0].x) * ws, (world[i].y - world[0].y) * ws});
        mesh.clear();
        appendStroke(mesh, pts.data(), pts.size(), 3.0, 0xcc2196f3);
        benchmark::DoNotOptimize(mesh.vertices.data());
    }
    state.counters["points"] = static_cast<double>(pts.size());
    state.counters["vertices"] = static_cast<double>(mesh.vertices.size());
}
BENCHMARK(BM_TrackMeshBuild100k)->Arg(12)->Arg(16)->Unit(benchmark::kMillisecond);

// 10,000 appends (projection kept for drawing plus both running distances) onto a track that
// already has range(0) points: the first 10k against the last 10k of a 100k track.
void BM_Append10kOnto(benchmark::State &state) {
    const auto &all = track100k();
    const size_t before = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        MapPath path;
        path.reserve(all.size());
        TrackDistance distance;
        for (size_t i = 0; i < before; ++i) {
            path.append(all[i]);
            distance.append({all[i].lat, all[i].lon});
        }
        state.ResumeTiming();
        for (size_t i = before; i < before + 10000; ++i) {
            path.append(all[i]);
            distance.append({all[i].lat, all[i].lon});
            benchmark::DoNotOptimize(distance.totalMetres());
            benchmark::DoNotOptimize(distance.straightMetres());
        }
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Append10kOnto)->Arg(0)->Arg(90000)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv) {
    // Frames as fast as the machine draws them, not paced by a display's refresh.
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
