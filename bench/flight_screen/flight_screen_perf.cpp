// Runs the flight screen as the desktop program does and measures it:
//   flight_screen_perf [--connect HOST:PORT] [--track N] [--measure SECONDS] [--quit-after SECONDS]
// --track N     puts N points into the flown track before the link comes up (a long flight);
// --connect     opens a TCP link to the simulated vehicle once the flight screen is shown;
// --measure S   after the link is up, measures S seconds: per-frame sync+render+swap time,
//               frames, CPU time of the process and its memory; prints one line per figure;
// --quit-after  ends the run (else it runs until the window is closed);
// --first-paint-only  ends the run once the first painted flight screen is reported.
// Always prints the time from process start to the first painted flight screen: the first frame
// the window swaps with the map stack visible in it.
#include "process_clock.h"
#include "skyvane_main.h"

#include "services/connection/connection_service.h"
#include "services/telemetry/telemetry_service.h"
#include "states/connection_state.h"

#include <reactive/service_registry.h>

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMutex>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace {

using flight_bench::msSinceProcessStart;
using flight_bench::threadCpuMs;

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

QString statusField(const char *name) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(name))
            return QString::fromLatin1(line.mid(qsizetype(strlen(name)))).trimmed();
    return {};
}

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[size_t(std::clamp(p * double(v.size() - 1), 0.0, double(v.size() - 1)))];
}

// A flown track of n points, about 2 m apart, spiralling around a point.
void seedTrack(TelemetryWriter &writer, int n, double lat0, double lon0) {
    writer.setSatelliteCount(12);
    const double mPerDegLat = 111320.0;
    const double mPerDegLon = 111320.0 * std::cos(lat0 * M_PI / 180.0);
    double angle = 0, radius = 60;
    for (int i = 0; i < n; ++i) {
        const double step = 2.2 / radius;
        angle += step;
        radius += 0.004;
        writer.updatePosition(
            QGeoCoordinate(lat0 + radius * std::cos(angle) / mPerDegLat, lon0 + radius * std::sin(angle) / mPerDegLon));
    }
}

// Pages are placed by the page stack as visual children, not necessarily as QObject children.
QQuickItem *findItem(QQuickItem *item, const QString &name) {
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Skyvane"));
    QCommandLineParser cli;
    const QCommandLineOption connectTo(QStringLiteral("connect"), QStringLiteral("TCP link"),
                                       QStringLiteral("HOST:PORT"));
    const QCommandLineOption track(QStringLiteral("track"), QStringLiteral("Track points"), QStringLiteral("N"),
                                   QStringLiteral("0"));
    const QCommandLineOption measure(QStringLiteral("measure"), QStringLiteral("Seconds measured"), QStringLiteral("S"),
                                     QStringLiteral("0"));
    const QCommandLineOption quitAfter(QStringLiteral("quit-after"), QStringLiteral("Seconds"), QStringLiteral("S"),
                                       QStringLiteral("0"));
    const QCommandLineOption firstPaintOnly(QStringLiteral("first-paint-only"),
                                            QStringLiteral("Quit once the first paint is reported"));
    cli.addOptions({connectTo, track, measure, quitAfter, firstPaintOnly});
    cli.addHelpOption();
    cli.process(app);

    QQmlApplicationEngine engine;
    skyvane::appMain(engine);

    const int trackPoints = cli.value(track).toInt();
    // A seeded track is written through the flight screen's record writer: the bench registers the
    // telemetry service on it before the application does (the first registration of a type stays).
    TelemetryWriter writer;
    if (trackPoints > 0)
        sv::ServiceRegistry::instance().putPermanent(std::make_unique<TelemetryService>(writer));
    const int measureSeconds = cli.value(measure).toInt();
    std::atomic<bool> firstPaintSeen{false};
    double guiCpuAtFirstPaint = 0;
    bool stackInFrame = false;
    QMutex frameMutex;
    bool measuring = false;
    std::vector<double> frameMs;
    QElapsedTimer frameClock;
    QElapsedTimer wall;
    double cpuAtStart = 0;

    auto finishMeasure = [&] {
        QMutexLocker lock(&frameMutex);
        measuring = false;
        const double seconds = double(wall.elapsed()) / 1000.0;
        const double cpu = cpuSeconds() - cpuAtStart;
        std::printf("frames %zu in %.1f s (%.1f per s)\n", frameMs.size(), seconds, double(frameMs.size()) / seconds);
        std::printf("frame time (sync+render+swap) ms: p50 %.2f p95 %.2f p99 %.2f max %.2f\n", percentile(frameMs, 0.5),
                    percentile(frameMs, 0.95), percentile(frameMs, 0.99), percentile(frameMs, 1.0));
        std::printf("cpu %.2f s over %.1f s: %.1f %% of one core\n", cpu, seconds, 100.0 * cpu / seconds);
        std::printf("memory VmRSS %s, VmHWM %s\n", qPrintable(statusField("VmRSS:")),
                    qPrintable(statusField("VmHWM:")));
        auto *t = sv::ServiceRegistry::instance().find<TelemetryService>();
        if (t)
            std::printf("track points %d\n", t->telemetryData().trackPointCount());
        std::fflush(stdout);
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
        if (measureSeconds > 0) {
            // Let the link come up and the parameters start arriving before measuring.
            QTimer::singleShot(3000, &app, [&] {
                QMutexLocker lock(&frameMutex);
                frameMs.clear();
                cpuAtStart = cpuSeconds();
                wall.start();
                measuring = true;
                QTimer::singleShot(measureSeconds * 1000, &app, finishMeasure);
            });
        }
    };

    // The window is created inside the engine's load, and its first frame can be rendered before
    // the event loop runs any timer: hook it the moment the engine hands it over.
    QObject::connect(&engine, &QQmlApplicationEngine::objectCreated, &app, [&](QObject *root) {
        auto *window = qobject_cast<QQuickWindow *>(root);
        if (!window)
            return;
        if (trackPoints > 0)
            seedTrack(writer, trackPoints, 22.5428, 113.9589);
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
                frameClock.start();
                if (!stackInFrame) {
                    QQuickItem *stack = findItem(window->contentItem(), QStringLiteral("mapStack"));
                    stackInFrame = stack && stack->isVisible();
                }
            },
            Qt::DirectConnection);
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [&] {
                const double ms = double(frameClock.nsecsElapsed()) / 1e6;
                {
                    QMutexLocker lock(&frameMutex);
                    if (measuring)
                        frameMs.push_back(ms);
                }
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
    sv::ServiceRegistry::instance().clear(); // the services go before the writer they were given
    return rc;
}
