// skyvane-rtsp-measure: the RTSP window of the real application against the loopback RTSP server
// (skyvane-rtsp-server from the same folder, a process of its own, so its encoder's CPU and
// memory are not counted). Needs an X display (Xvfb); the user folders are private to the run.
//
//   skyvane-rtsp-measure [latency] [--seconds 10] [--size 1280x720] [--fps 30]
//     Glass to glass. The server draws each frame's capture time into it (frame_stamp.h); the
//     window is put in full screen and a thread of this program reads the band back from the
//     screen (the X server's copy of the window, after the scene graph has drawn and swapped it)
//     every millisecond. Each capture time seen there for the first time gives one figure: the
//     time it was seen minus the time it was captured. The same is read from each frame as the
//     window's video sink receives it, to show what the display adds.
//
//   skyvane-rtsp-measure cycles [--cycles 20] [--play-ms 3000] [--trim]
//     Opens the window, waits for its picture, lets it play, closes it and lets the closing
//     finish; prints the process's resident memory and threads after each close. --trim also
//     prints the figure after glibc's malloc_trim, which returns free heap to the system: memory
//     that trimming gives back was free and only kept by the allocator, memory it does not is
//     still in use.
#include "pages/main/rtsp/rtsp_floating_controller.h"
#include "pages/main/rtsp/video_window_service.h"
#include "skyvane_main.h"
#include "support/frame_stamp.h"
#include "support/quick_items.h"
#include "support/test_env.h"
#include "utils/storage_util.h"

#include <reactive/router.h>
#include <reactive/service_registry.h>

#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <mutex>
#include <sys/resource.h>
#include <thread>
#include <time.h>
#include <vector>

namespace {

namespace stamp = testsupport::frame_stamp;

// The clock the server stamps frames with (g_get_monotonic_time): CLOCK_MONOTONIC, in ms.
double monotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A figure from /proc/self/status ("VmRSS:", "Threads:"), as a number (kB for sizes).
long statusField(const char *name) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(qsizetype(strlen(name))).trimmed().split(' ').value(0).toLong();
    return -1;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[size_t(std::clamp(p * double(v.size() - 1), 0.0, double(v.size() - 1)))];
}

void printFigures(const char *what, const std::vector<double> &ms) {
    std::printf("%s: %zu frames, min %.1f ms, median %.1f ms, p95 %.1f ms, max %.1f ms\n", what, ms.size(),
                percentile(ms, 0), percentile(ms, 0.5), percentile(ms, 0.95), percentile(ms, 1));
}

// Runs `then` once `done` holds (checked every 20 ms on the main loop), or `timedOut` after ms.
void when(const std::function<bool()> &done, int ms, const std::function<void()> &then,
          const std::function<void()> &timedOut) {
    auto *timer = new QTimer(qApp);
    auto *clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, qApp, [=] {
        const bool ok = done();
        if (!ok && clock->elapsed() < ms)
            return;
        timer->stop();
        timer->deleteLater();
        delete clock;
        ok ? then() : timedOut();
    });
    timer->start();
}

void fail(const char *text) {
    std::fprintf(stderr, "skyvane-rtsp-measure: %s\n", text);
    QCoreApplication::exit(1);
}

// Reads the band of squares from one row of a window on the X server, in a thread of its own.
class ScreenReader {
public:
    struct Geometry {
        quint32 window = 0;
        int width = 0, row = 0;
        std::vector<int> cellX; // window x of each square's middle
    };
    explicit ScreenReader(Geometry g) : m_g(std::move(g)) {}
    ~ScreenReader() { stop(); }

    bool start() {
        m_conn = xcb_connect(nullptr, nullptr);
        if (!m_conn || xcb_connection_has_error(m_conn))
            return false;
        m_thread = std::thread([this] { run(); });
        return true;
    }
    void stop() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_conn)
            xcb_disconnect(m_conn);
        m_conn = nullptr;
    }
    std::vector<double> latencies() {
        std::lock_guard lock(m_mutex);
        return m_latency;
    }
    void clear() {
        std::lock_guard lock(m_mutex);
        m_latency.clear();
    }
    int reads() const { return m_reads; }
    int unreadable() const { return m_unreadable; }

private:
    void run() {
        std::uint32_t last = 0xFFFFFFFF;
        while (!m_stop) {
            auto cookie = xcb_get_image(m_conn, XCB_IMAGE_FORMAT_Z_PIXMAP, m_g.window, 0, std::int16_t(m_g.row),
                                        std::uint16_t(m_g.width), 1, ~0u);
            xcb_get_image_reply_t *reply = xcb_get_image_reply(m_conn, cookie, nullptr);
            const double seenAt = monotonicMs();
            if (reply) {
                const std::uint8_t *px = xcb_get_image_data(reply);
                const int bytes = xcb_get_image_data_length(reply);
                const int bpp = m_g.width > 0 ? bytes / m_g.width : 0;
                ++m_reads;
                if (bpp >= 3) {
                    const auto value = stamp::read([&](int bit) {
                        const int x = std::clamp(m_g.cellX[size_t(bit)], 0, m_g.width - 1);
                        const std::uint8_t *p = px + x * bpp;
                        return (int(p[0]) + int(p[1]) + int(p[2])) / 3;
                    });
                    if (!value) {
                        ++m_unreadable;
                    } else if (*value != last) {
                        last = *value;
                        const double captured = double(stamp::unwrap(*value, std::int64_t(seenAt)));
                        std::lock_guard lock(m_mutex);
                        m_latency.push_back(seenAt - captured);
                    }
                }
                free(reply);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    Geometry m_g;
    xcb_connection_t *m_conn = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_reads{0}, m_unreadable{0};
    std::mutex m_mutex;
    std::vector<double> m_latency;
};

struct Run {
    QString url;
    QQuickWindow *window = nullptr;
    QSize video{1280, 720};
};

void measureLatency(Run &run, int seconds) {
    auto &windows = VideoWindowService::instance();
    QElapsedTimer opened;
    opened.start();
    windows.openRtsp(run.url);
    RtspFloatingController *c = windows.rtsp();
    if (!c)
        return fail("the RTSP window did not open");
    when([c] { return c->isInitialized() || !c->errorMessage().isEmpty(); }, 15000,
         [&run, c, opened, seconds] {
             if (!c->errorMessage().isEmpty())
                 return fail(qPrintable(QStringLiteral("stream error: ") + c->errorMessage()));
             std::printf("open to first picture: %lld ms\n", opened.elapsed());
             c->toggleFullScreen();
             // Let full screen settle and the stream run for a second before measuring.
             QTimer::singleShot(1500, qApp, [&run, c, seconds] {
                 QQuickWindow *w = run.window;
                 const double dpr = w->effectiveDevicePixelRatio();
                 const int W = int(w->width() * dpr), H = int(w->height() * dpr);
                 const double scale = std::min(double(W) / run.video.width(), double(H) / run.video.height());
                 const double x0 = (W - run.video.width() * scale) / 2, y0 = (H - run.video.height() * scale) / 2;
                 ScreenReader::Geometry g;
                 g.window = quint32(w->winId());
                 g.width = W;
                 g.row =
                     int(y0 + stamp::bandCentreY(run.video.width(), run.video.height()) * run.video.height() * scale);
                 for (int bit = 0; bit < stamp::kBits; ++bit)
                     g.cellX.push_back(int(x0 + stamp::cellCentreX(bit) * run.video.width() * scale));
                 auto *reader = new ScreenReader(g);
                 if (!reader->start())
                     return fail("no X display to read the screen from");
                 // The same stamp read from each frame as the full-screen picture's sink gets it.
                 auto sinkMs = std::make_shared<std::vector<double>>();
                 QQuickItem *out = testsupport::findItem(w->contentItem(), QStringLiteral("rtspFullScreenVideo"));
                 auto *sink = out ? out->property("videoSink").value<QVideoSink *>() : nullptr;
                 if (sink) {
                     QObject::connect(sink, &QVideoSink::videoFrameChanged, qApp, [sinkMs](const QVideoFrame &f) {
                         const double at = monotonicMs();
                         QVideoFrame frame(f);
                         if (!frame.map(QVideoFrame::ReadOnly))
                             return;
                         const int fw = frame.width(), fh = frame.height();
                         const int y = int(stamp::bandCentreY(fw, fh) * fh);
                         const std::uint8_t *row = frame.bits(0) + y * frame.bytesPerLine(0);
                         const auto value = stamp::read([&](int bit) {
                             const std::uint8_t *p = row + int(stamp::cellCentreX(bit) * fw) * 4;
                             return (int(p[0]) + int(p[1]) + int(p[2])) / 3;
                         });
                         frame.unmap();
                         if (value)
                             sinkMs->push_back(at - double(stamp::unwrap(*value, std::int64_t(at))));
                     });
                 }
                 const double cpu0 = cpuSeconds();
                 QElapsedTimer wall;
                 wall.start();
                 QTimer::singleShot(seconds * 1000, qApp, [reader, sinkMs, cpu0, wall, c] {
                     reader->stop();
                     const double s = double(wall.elapsed()) / 1000.0;
                     const double cpu = cpuSeconds() - cpu0;
                     printFigures("capture to the video sink", *sinkMs);
                     printFigures("glass to glass (capture to on the screen)", reader->latencies());
                     std::printf("screen reads: %d (%d unreadable: torn or between frames)\n", reader->reads(),
                                 reader->unreadable());
                     std::printf("cpu of the application: %.2f s over %.1f s = %.0f %% of one core\n", cpu, s,
                                 100.0 * cpu / s);
                     delete reader;
                     c->closeWindow();
                     QTimer::singleShot(500, qApp, [] { QCoreApplication::exit(0); });
                 });
             });
         },
         [] { fail("no picture within 15 s"); });
}

void printMemory(const char *label, bool trim) {
    const long rss = statusField("VmRSS:"), threads = statusField("Threads:");
    if (trim) {
        malloc_trim(0);
        std::printf("%s RSS %.1f MB, after malloc_trim %.1f MB, threads %ld\n", label, double(rss) / 1024.0,
                    double(statusField("VmRSS:")) / 1024.0, threads);
    } else {
        std::printf("%s RSS %.1f MB, threads %ld\n", label, double(rss) / 1024.0, threads);
    }
}

struct Cycles {
    int total = 20, playMs = 3000;
    bool trim = false;
    int done = 0;
    long firstRss = 0;
};

void cycle(Run &run, Cycles &k) {
    auto &windows = VideoWindowService::instance();
    windows.openRtsp(run.url);
    RtspFloatingController *c = windows.rtsp();
    if (!c)
        return fail("the RTSP window did not open");
    when([c] { return c->isInitialized() || !c->errorMessage().isEmpty(); }, 15000,
         [&run, &k, c] {
             if (!c->errorMessage().isEmpty())
                 return fail(qPrintable(QStringLiteral("stream error: ") + c->errorMessage()));
             QTimer::singleShot(k.playMs, qApp, [&run, &k, c] {
                 c->closeWindow();
                 // The window, its controller and the player go on the next turns of the loop;
                 // the player's threads end as it is released.
                 when([] { return !VideoWindowService::instance().rtsp(); }, 5000, [] {}, [] {});
                 QTimer::singleShot(1000, qApp, [&run, &k] {
                     ++k.done;
                     const QByteArray label = QStringLiteral("cycle %1:").arg(k.done, 2).toUtf8();
                     if (k.done == 1)
                         k.firstRss = statusField("VmRSS:");
                     printMemory(label.constData(), k.trim);
                     if (k.done < k.total) {
                         cycle(run, k);
                         return;
                     }
                     const long last = statusField("VmRSS:");
                     std::printf("after %d cycles: %+.1f MB since the first close\n", k.total,
                                 double(last - k.firstRss) / 1024.0);
                     QCoreApplication::exit(0);
                 });
             });
         },
         [] { fail("no picture within 15 s"); });
}

} // namespace

int main(int argc, char **argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    testenv::isolateUserDirs();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Skyvane"));
    QCommandLineParser cli;
    cli.addHelpOption();
    cli.addPositionalArgument(QStringLiteral("mode"), QStringLiteral("latency (default) or cycles"));
    const QCommandLineOption secondsOpt(QStringLiteral("seconds"), QStringLiteral("Latency: seconds measured."),
                                        QStringLiteral("s"), QStringLiteral("10"));
    const QCommandLineOption sizeOpt(QStringLiteral("size"), QStringLiteral("Stream size WxH."), QStringLiteral("size"),
                                     QStringLiteral("1280x720"));
    const QCommandLineOption fpsOpt(QStringLiteral("fps"), QStringLiteral("Stream frame rate."), QStringLiteral("fps"),
                                    QStringLiteral("30"));
    const QCommandLineOption cyclesOpt(QStringLiteral("cycles"), QStringLiteral("Cycles: how many."),
                                       QStringLiteral("n"), QStringLiteral("20"));
    const QCommandLineOption playOpt(QStringLiteral("play-ms"), QStringLiteral("Cycles: playing time of each."),
                                     QStringLiteral("ms"), QStringLiteral("3000"));
    const QCommandLineOption trimOpt(QStringLiteral("trim"),
                                     QStringLiteral("Cycles: also print the memory after malloc_trim."));
    cli.addOptions({secondsOpt, sizeOpt, fpsOpt, cyclesOpt, playOpt, trimOpt});
    cli.process(app);
    const QString mode = cli.positionalArguments().value(0, QStringLiteral("latency"));
    if (mode != QLatin1String("latency") && mode != QLatin1String("cycles")) {
        std::fprintf(stderr, "skyvane-rtsp-measure: unknown mode %s\n", qPrintable(mode));
        return 2;
    }

    Run run;
    const QStringList wh = cli.value(sizeOpt).split(QLatin1Char('x'));
    if (wh.size() == 2)
        run.video = QSize(wh[0].toInt(), wh[1].toInt());
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QCoreApplication::applicationDirPath() + QStringLiteral("/skyvane-rtsp-server"),
                 {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--size"), cli.value(sizeOpt),
                  QStringLiteral("--fps"), cli.value(fpsOpt), QStringLiteral("--stamp")});
    // A busy machine may take many seconds to load GStreamer's plug-ins.
    if (!server.waitForStarted(10000) || !server.waitForReadyRead(60000)) {
        std::fprintf(stderr, "skyvane-rtsp-measure: skyvane-rtsp-server did not start\n");
        server.kill();
        server.waitForFinished(3000);
        return 1;
    }
    run.url = QString::fromUtf8(server.readLine()).trimmed().section(QLatin1Char(' '), 1);
    std::printf("server %s, %dx%d at %s fps\n", qPrintable(run.url), run.video.width(), run.video.height(),
                qPrintable(cli.value(fpsOpt)));

    StorageUtil::setBool(QStringLiteral("privacy_is_agreed"), true);
    QQmlApplicationEngine engine;
    skyvane::appMain(engine);
    Cycles cycles;
    cycles.total = std::max(1, cli.value(cyclesOpt).toInt());
    cycles.playMs = cli.value(playOpt).toInt();
    cycles.trim = cli.isSet(trimOpt);
    const int seconds = std::max(1, cli.value(secondsOpt).toInt());
    // The flight screen up and the window layer attached, then a second for it to settle.
    when(
        [] {
            auto *router = sv::ServiceRegistry::instance().find<sv::Router>();
            return router && router->currentRoute() == QLatin1String("/home");
        },
        20000,
        [&] {
            for (QObject *root : engine.rootObjects())
                if (auto *w = qobject_cast<QQuickWindow *>(root))
                    run.window = w;
            if (!run.window)
                return fail("no window");
            QTimer::singleShot(1000, qApp, [&] {
                if (mode == QLatin1String("cycles")) {
                    printMemory("before the first open:", cycles.trim);
                    cycle(run, cycles);
                } else {
                    measureLatency(run, seconds);
                }
            });
        },
        [] { fail("the flight screen did not open"); });
    const int rc = app.exec();
    server.kill();
    server.waitForFinished(3000);
    return rc;
}
