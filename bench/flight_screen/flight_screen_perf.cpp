// Runs the flight screen as the desktop program does and measures it:
//   flight_screen_perf [--connect HOST:PORT] [--track N] [--pan S | --measure S] [--quit-after S]
// --track N     puts N points into the flown track before the link comes up: a two-hour flight
//               around the simulated plane's home (survey rows, loiters, legs), so it is spread
//               like a real one;
// --connect     opens a TCP link to the simulated vehicle once the flight screen is shown;
// --pan S       after the link is up, puts the whole track in view and for S seconds drags the
//               map about and zooms it with the wheel (the pointer script empty_window_start
//               --pan plays over the empty window), then prints the whole-frame figures (frame
//               rate, intervals between swapped frames, frames over 50 ms), the render thread's
//               item-sync CPU per frame, the map's own CPU per frame and the process's CPU, and
//               quits;
// --measure S   after the link is up, measures S seconds with no input: frames, CPU of the
//               process and its memory;
// --quit-after  ends the run (else it runs until the window is closed);
// --first-paint-only  ends the run once the first painted flight screen is reported.
// Always prints the time from process start to the first painted flight screen: the first frame
// the window swaps with the map stack visible in it.
#include "frame_log.h"
#include "pointer_script.h"
#include "process_clock.h"
#include "skyvane_main.h"
#include "support/flight_pattern.h"
#include "support/quick_items.h"

#include "map/map_view.h"

#include "services/connection/connection_service.h"
#include "services/telemetry/telemetry_service.h"
#include "states/connection_state.h"

#include <reactive/service_registry.h>

#include <QCommandLineParser>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

using flight_bench::msSinceProcessStart;
using flight_bench::threadCpuMs;

double cpuSeconds() { return flight_bench::processCpuMs() / 1000.0; }

QString statusField(const char *name) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(name))
            return QString::fromLatin1(line.mid(qsizetype(strlen(name)))).trimmed();
    return {};
}

// The simulated plane's home (skyvane-sim's default).
constexpr sv::map::GeoPoint kHome{22.5428, 113.9589};

// A flown track of n points: a two-hour flight around home. Returns the middle of its extent.
QGeoCoordinate seedTrack(TelemetryWriter &writer, int n) {
    writer.setSatelliteCount(12);
    double south = 90, north = -90, west = 180, east = -180;
    for (const sv::map::GeoPoint &p : sv::test::twoHourFlight(n, kHome)) {
        writer.updatePosition(QGeoCoordinate(p.lat, p.lon));
        south = std::min(south, p.lat), north = std::max(north, p.lat);
        west = std::min(west, p.lon), east = std::max(east, p.lon);
    }
    return QGeoCoordinate((south + north) / 2, (west + east) / 2);
}

// The flight screen's map's own time per frame: the view times its part of each frame it
// changes (the scene-graph sync of its nodes). Read on the render thread after each
// synchronisation, while the GUI thread waits; a figure unchanged since the last frame means the
// map had nothing to do in this one.
class MapTiming {
public:
    void setMap(QQuickItem *map) {
        m_map = map && map->inherits("sv::map::MapView") ? static_cast<sv::map::MapView *>(map) : nullptr;
    }
    double frameMs() {
        if (!m_map)
            return NAN;
        const qint64 ns = m_map->lastSyncNanos();
        const double ms = ns == m_last ? 0.0 : double(ns) / 1e6;
        m_last = ns;
        return ms;
    }

private:
    QPointer<sv::map::MapView> m_map;
    qint64 m_last = -1;
};

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Skyvane"));
    QCommandLineParser cli;
    const QCommandLineOption connectTo(QStringLiteral("connect"), QStringLiteral("TCP link"),
                                       QStringLiteral("HOST:PORT"));
    const QCommandLineOption track(QStringLiteral("track"), QStringLiteral("Track points"), QStringLiteral("N"),
                                   QStringLiteral("0"));
    const QCommandLineOption pan(QStringLiteral("pan"), QStringLiteral("Seconds of drags and wheel steps"),
                                 QStringLiteral("S"), QStringLiteral("0"));
    const QCommandLineOption measure(QStringLiteral("measure"), QStringLiteral("Seconds measured"), QStringLiteral("S"),
                                     QStringLiteral("0"));
    const QCommandLineOption quitAfter(QStringLiteral("quit-after"), QStringLiteral("Seconds"), QStringLiteral("S"),
                                       QStringLiteral("0"));
    const QCommandLineOption firstPaintOnly(QStringLiteral("first-paint-only"),
                                            QStringLiteral("Quit once the first paint is reported"));
    cli.addOptions({connectTo, track, pan, measure, quitAfter, firstPaintOnly});
    cli.addHelpOption();
    cli.process(app);

    // A seeded track is written through the flight screen's record writer: the bench registers the
    // telemetry service on it before the application does (the first registration of a type stays).
    // The writer outlives the engine, whose end takes the services with it.
    TelemetryWriter writer;
    QQmlApplicationEngine engine;
    skyvane::appMain(engine);

    const int trackPoints = cli.value(track).toInt();
    if (trackPoints > 0)
        sv::ServiceRegistry::instance().putPermanent(std::make_unique<TelemetryService>(writer));
    QGeoCoordinate trackMiddle(kHome.lat, kHome.lon);
    const int panSeconds = cli.value(pan).toInt();
    const int measureSeconds = cli.value(measure).toInt();
    std::atomic<bool> firstPaintSeen{false};
    double guiCpuAtFirstPaint = 0;
    bool stackInFrame = false;
    QQuickWindow *appWindow = nullptr;
    MapTiming mapTiming;
    std::unique_ptr<flight_bench::FrameLog> frames;
    std::unique_ptr<flight_bench::PointerScript> pointer;

    auto printMemory = [] {
        std::printf("memory VmRSS %s, VmHWM %s\n", qPrintable(statusField("VmRSS:")),
                    qPrintable(statusField("VmHWM:")));
        if (auto *t = sv::ServiceRegistry::instance().find<TelemetryService>())
            std::printf("track points %d\n", t->telemetryData().trackPointCount());
        std::fflush(stdout);
    };

    // The whole track in view, then the pointer script over the map for the given seconds.
    auto runPan = [&] {
        QQuickItem *map = testsupport::findItem(appWindow->contentItem(), QStringLiteral("flightMap"));
        auto *camera = map ? map->property("controller").value<QObject *>() : nullptr;
        if (!camera) {
            std::fprintf(stderr, "flight_screen_perf: the flight screen shows no map\n");
            QCoreApplication::exit(2);
            return;
        }
        mapTiming.setMap(map);
        QMetaObject::invokeMethod(camera, "move", Q_ARG(QGeoCoordinate, trackMiddle), Q_ARG(double, 14.0));
        QTimer::singleShot(1000, &app, [&, map] {
            const QPointF centre = map->mapToScene(QPointF(map->width() / 2, map->height() / 2));
            pointer = std::make_unique<flight_bench::PointerScript>(appWindow, centre);
            frames->start();
            pointer->start();
            QTimer::singleShot(panSeconds * 1000, &app, [&] {
                pointer->stop();
                frames->stop("flight screen");
                std::printf("flight screen: %d drags, %d wheel steps\n", pointer->drags(), pointer->wheelSteps());
                printMemory();
                QCoreApplication::quit();
            });
        });
    };

    auto startLinkAndMeasure = [&] {
        auto &registry = sv::ServiceRegistry::instance();
        auto *telemetry = registry.find<TelemetryService>();
        auto *connection = registry.find<ConnectionService>();
        if (!telemetry || !connection) {
            std::fprintf(stderr, "flight_screen_perf: the flight screen's services are missing\n");
            QCoreApplication::exit(2);
            return;
        }
        if (cli.isSet(connectTo)) {
            const QStringList hostPort = cli.value(connectTo).split(u':');
            connection->connectionState().setTcpHost(hostPort.value(0));
            connection->connectionState().setTcpPort(hostPort.value(1));
            connection->connectTcp();
        }
        // Let the link come up and the parameters start arriving before measuring.
        if (panSeconds > 0)
            QTimer::singleShot(3000, &app, runPan);
        else if (measureSeconds > 0)
            QTimer::singleShot(3000, &app, [&] {
                frames->start();
                QTimer::singleShot(measureSeconds * 1000, &app, [&] {
                    frames->stop("flight screen, idle");
                    printMemory();
                });
            });
    };

    // The window is created inside the engine's load, and its first frame can be rendered before
    // the event loop runs any timer: hook it the moment the engine hands it over.
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &app, [&](QObject *root) {
        auto *window = qobject_cast<QQuickWindow *>(root);
        if (!window)
            return;
        appWindow = window;
        if (trackPoints > 0)
            trackMiddle = seedTrack(writer, trackPoints);
        frames = std::make_unique<flight_bench::FrameLog>(window, [&] { return mapTiming.frameMs(); });
        // The render thread reports each frame; the GUI thread is blocked while a frame is
        // synchronised, so the items may be looked at then.
        // The GUI thread's CPU time when it last handed a frame over.
        QObject::connect(window, &QQuickWindow::afterAnimating, window, [&] {
            if (!firstPaintSeen)
                guiCpuAtFirstPaint = threadCpuMs();
        });
        QObject::connect(
            window, &QQuickWindow::beforeSynchronizing, window,
            [&, window] {
                if (!stackInFrame) {
                    QQuickItem *stack = testsupport::findItem(window->contentItem(), QStringLiteral("mapStack"));
                    stackInFrame = stack && stack->isVisible();
                }
            },
            Qt::DirectConnection);
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [&] {
                if (stackInFrame && !firstPaintSeen.exchange(true)) {
                    const double startMs = msSinceProcessStart();
                    const double renderCpuMs = threadCpuMs();
                    const double processCpuMs = cpuSeconds() * 1000.0;
                    QMetaObject::invokeMethod(
                        &app,
                        [&, startMs, renderCpuMs, processCpuMs] {
                            std::printf("start to first painted flight screen: %.0f ms\n", startMs);
                            std::printf("cpu by then: GUI thread %.0f ms, render thread %.0f ms, process %.0f ms\n",
                                        guiCpuAtFirstPaint, renderCpuMs, processCpuMs);
                            std::fflush(stdout);
                            if (cli.isSet(firstPaintOnly))
                                QCoreApplication::quit();
                            else
                                startLinkAndMeasure();
                        },
                        Qt::QueuedConnection);
                }
            },
            Qt::DirectConnection);
    });

    if (const int quit = cli.value(quitAfter).toInt(); quit > 0)
        QTimer::singleShot(quit * 1000, &app, &QCoreApplication::quit);
    const int rc = app.exec();
    pointer.reset();
    return rc;
}
