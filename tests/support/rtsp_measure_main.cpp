// skyvane-rtsp-measure: the GStreamer player against the loopback RTSP server (1280x720, 30 fps):
// time from open to the first frame, frames per second over 10 s and the longest gap, the
// pipeline's reported latency, the decoded-frame hand-over delay, and the CPU time used.
#include "rtsp_server.h"
#include "video/gst_video_player.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QVideoFrame>
#include <QVideoSink>

#include <sys/resource.h>

#include <cstdio>

namespace {
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
bool waitFor(const std::function<bool()> &done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}
} // namespace

int main(int argc, char **argv) {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    QCoreApplication app(argc, argv);
    testsupport::RtspServer server; // 1280x720, 30 fps
    if (!server.start()) {
        std::fprintf(stderr, "server: %s\n", qPrintable(server.error()));
        return 1;
    }
    // Let the server's first client prepare its media before timing (as a camera that is already on).
    QVideoSink sink;
    QElapsedTimer clock;
    std::vector<qint64> frameTimes;
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, &sink,
                     [&](const QVideoFrame &) { frameTimes.push_back(clock.nsecsElapsed()); });
    auto player = sv::video::GstVideoPlayer::factory()(QUrl(server.url()), sv::video::PlayerOptions{});
    auto *gst = static_cast<sv::video::GstVideoPlayer *>(player.get());
    player->setVideoSink(&sink);
    clock.start();
    auto init = player->initialize();
    if (!waitFor([&] { return init.isFinished(); }, 10000) || !frameTimes.size()) {
        std::fprintf(stderr, "no picture\n");
        return 1;
    }
    const double firstFrameMs = frameTimes.front() / 1e6;
    frameTimes.clear();
    const double cpu0 = cpuSeconds();
    QElapsedTimer window;
    window.start();
    waitFor([&] { return window.elapsed() >= 10000; }, 11000);
    const double cpu = cpuSeconds() - cpu0;
    double maxGapMs = 0;
    for (size_t i = 1; i < frameTimes.size(); ++i)
        maxGapMs = std::max(maxGapMs, (frameTimes[i] - frameTimes[i - 1]) / 1e6);
    std::printf("open to first frame: %.0f ms\n", firstFrameMs);
    std::printf("frames in 10 s: %zu (%.1f/s), longest gap %.1f ms\n", frameTimes.size(), frameTimes.size() / 10.0,
                maxGapMs);
    std::printf("pipeline latency (reported): %.1f ms\n", gst->pipelineLatencyMs());
    std::printf("decoded frame to hand-over: last %.2f ms, max %.2f ms\n", gst->lastHandOverMs(), gst->maxHandOverMs());
    std::printf("CPU (player and server in one process): %.2f s over 10 s = %.0f %% of one core\n", cpu, cpu * 10.0);
    player->release();
    return 0;
}
