// skyvane-map-look: the map component over the loopback tile server with a 100,000-point track,
// to look at by eye and to time a pan. Runs offscreen or on a display (Xvfb).
//   skyvane-map-look [--tiles URL] [--shot file.png] [--pan] [--points N] [--quit-after MS]
// Without --tiles it starts its own tile server on 127.0.0.1.
#include "skyvane_main.h"
#include "support/tile_server.h"

#include "map/map_view.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <vector>

using namespace sv::map;

namespace {
std::vector<GeoPoint> spiralTrack(int n, GeoPoint c) {
    // A widening spiral with small wiggles, about 2 m between points, filling the view at zoom 15.
    std::vector<GeoPoint> out;
    out.reserve(static_cast<size_t>(n));
    double angle = 0;
    for (int i = 0; i < n; ++i) {
        const double r = 40.0 + 1500.0 * i / n; // metres
        angle += 2.0 / r;
        const double wiggle = 3.0 * std::sin(i * 0.7);
        const double north = (r + wiggle) * std::cos(angle), east = (r + wiggle) * std::sin(angle);
        out.push_back({c.lat + north / 111320.0, c.lon + east / (111320.0 * std::cos(c.lat * M_PI / 180))});
    }
    return out;
}

struct Stats {
    double mean, p95, max;
};
Stats stats(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const double mean = std::accumulate(v.begin(), v.end(), 0.0) / v.size();
    return {mean, v[static_cast<size_t>(0.95 * (v.size() - 1))], v.back()};
}
} // namespace

int main(int argc, char **argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    QGuiApplication app(argc, argv);
    QCommandLineParser cli;
    cli.addHelpOption();
    cli.addOption({"tiles", "Tile URL template.", "url"});
    cli.addOption({"shot", "Save a screenshot of the window here once the tiles are in.", "file"});
    cli.addOption({"pan", "Time a pan across a window of cached tiles."});
    cli.addOption({"points", "Track points.", "n", "100000"});
    cli.addOption({"quit-after", "Quit after this many ms (0: stay).", "ms", "0"});
    cli.process(app);

    testsupport::TileServer server;
    QString tiles = cli.value("tiles");
    if (tiles.isEmpty()) {
        if (!server.start())
            return 1;
        tiles = server.baseUrl() + "/{z}/{x}/{y}.png";
    }
    skyvane::registerQmlTypes();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent comp(&engine, QUrl(QStringLiteral("qrc:/maplook/map_look.qml")));
    std::unique_ptr<QQuickItem> root(
        qobject_cast<QQuickItem *>(comp.createWithInitialProperties({{"tileUrl", tiles}})));
    if (!root) {
        std::fprintf(stderr, "%s\n", qPrintable(comp.errorString()));
        return 1;
    }
    QQuickWindow window;
    window.resize(1280, 800);
    root->setParentItem(window.contentItem());
    auto *view = root->findChild<MapView *>("map");
    auto *track = root->findChild<MapPolyline *>("track");
    const GeoPoint centre{39.9042, 116.4074};
    track->setPoints(spiralTrack(cli.value("points").toInt(), centre));
    view->setMemoryTileLimit(400);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    auto settle = [&] {
        QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
        swapped.wait(500); // the view asks for tiles while it prepares a frame
        return QTest::qWaitFor([&] { return view->pendingTiles() == 0 && view->loader().isIdle(); }, 15000);
    };
    settle();
    QTest::qWait(300);
    std::printf("platform %s, track %d points, tiles loaded %d, requests %d\n",
                qPrintable(QGuiApplication::platformName()), track->pointCount(), view->loadedTiles(),
                server.requestCount());

    if (cli.isSet("shot")) {
        window.grabWindow().save(cli.value("shot"));
        std::printf("SHOT %s\n", qPrintable(cli.value("shot")));
    }
    if (cli.isSet("pan")) {
        MapController *ctrl = view->controller();
        const Camera start = ctrl->camera();
        // Warm: load every tile the pan will show (one window width to the east).
        for (int step = 0; step <= 4; ++step) {
            const Camera c = start.pannedBy({-1280.0 * step / 4, 0});
            ctrl->move(c.center, c.zoom);
            if (!settle())
                std::printf("warm step %d: pending %d, in flight %d, queued %d\n", step, view->pendingTiles(),
                            view->loader().inFlight(), view->loader().queued());
        }
        ctrl->move(start.center, start.zoom);
        settle();
        const int requestsBefore = server.requestCount();
        // Timed pan: 1280 px in 160 frames, each frame moving once the last one was shown.
        std::vector<double> intervals, paints;
        const int frames = 160;
        QElapsedTimer clock;
        clock.start();
        qint64 last = clock.nsecsElapsed();
        int missed = 0;
        for (int frame = 1; frame <= frames; ++frame) {
            QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
            const Camera c = start.pannedBy({-1280.0 * frame / frames, 0});
            ctrl->move(c.center, c.zoom);
            if (!swapped.wait(1000))
                ++missed;
            const qint64 now = clock.nsecsElapsed();
            intervals.push_back((now - last) / 1e6);
            last = now;
        }
        if (missed)
            std::printf("frames not shown within 1 s: %d\n", missed);
        // The view's own part of each frame: the scene graph sync of its nodes, timed by the view.
        for (int frame = 0; frame <= frames; frame += 4) {
            QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
            const Camera c = start.pannedBy({-1280.0 * frame / frames, 0});
            ctrl->move(c.center, c.zoom);
            swapped.wait(1000);
            paints.push_back(view->lastSyncNanos() / 1e6);
        }
        const Stats fi = stats(intervals), pa = stats(paints);
        std::printf("PAN frames %zu: frame interval mean %.2f ms, p95 %.2f ms, max %.2f ms; "
                    "map sync (tiles + track) mean %.2f ms, p95 %.2f ms, max %.2f ms; tile requests during pan %d\n",
                    intervals.size(), fi.mean, fi.p95, fi.max, pa.mean, pa.p95, pa.max,
                    server.requestCount() - requestsBefore);
    }
    std::fflush(stdout);
    const int quitAfter = cli.value("quit-after").toInt();
    if (cli.isSet("pan") || (cli.isSet("shot") && quitAfter == 0))
        return 0;
    if (quitAfter > 0)
        QTimer::singleShot(quitAfter, &app, &QCoreApplication::quit);
    return app.exec();
}
