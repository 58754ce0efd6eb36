// Whole-frame figures of one window while a run is measured: the intervals between the frames it
// swaps (what the eye gets), the render thread's CPU time spent synchronising the items each frame
// (everything the scene's items do for that frame, the map's part among it), and, where the
// caller can read it, a figure of its own per frame (the map's CPU time).
#pragma once

#include "process_clock.h"

#include <QMutex>
#include <QQuickWindow>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <vector>

namespace flight_bench {

inline double percentile(std::vector<double> v, double p) {
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    return v[size_t(std::clamp(p * double(v.size() - 1), 0.0, double(v.size() - 1)))];
}

inline double nowMs() {
    return double(
               std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
                   .count()) /
           1e6;
}

inline double processCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

class FrameLog {
public:
    // `ownFigure`, if given, is called on the render thread after each synchronisation (the GUI
    // thread waits then) and returns milliseconds for that frame, or NaN for none.
    explicit FrameLog(QQuickWindow *window, std::function<double()> ownFigure = {}) : m_own(std::move(ownFigure)) {
        QObject::connect(
            window, &QQuickWindow::beforeSynchronizing, window,
            [this] {
                m_syncStart = threadCpuMs();
                m_syncStartWall = nowMs();
            },
            Qt::DirectConnection);
        QObject::connect(
            window, &QQuickWindow::afterSynchronizing, window,
            [this] {
                m_sync = threadCpuMs() - m_syncStart;
                m_ownMs = m_own ? m_own() : NAN;
                m_syncEndWall = nowMs();
            },
            Qt::DirectConnection);
        QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [this] {
                QMutexLocker lock(&m_mutex);
                if (m_running)
                    m_frames.push_back({nowMs(), m_sync, m_ownMs, m_syncStartWall, m_syncEndWall});
            },
            Qt::DirectConnection);
    }

    void start() {
        QMutexLocker lock(&m_mutex);
        m_frames.clear();
        m_startMs = nowMs();
        m_cpuStart = processCpuMs();
        m_running = true;
    }

    // Ends the run and prints its figures; the last line is one "RESULT" line for scripts.
    void stop(const char *label) {
        QMutexLocker lock(&m_mutex);
        m_running = false;
        const double seconds = (nowMs() - m_startMs) / 1000.0;
        const double cpu = processCpuMs() - m_cpuStart;
        std::vector<double> intervals, sync, own;
        double last = m_startMs;
        for (const Frame &f : m_frames) {
            intervals.push_back(f.swapMs - last);
            last = f.swapMs;
            sync.push_back(f.syncMs);
            if (!std::isnan(f.ownMs))
                own.push_back(f.ownMs);
        }
        const auto over50 = std::count_if(intervals.begin(), intervals.end(), [](double ms) { return ms > 50; });
        const double fps = double(m_frames.size()) / seconds;
        std::printf("%s: %zu frames in %.1f s, %.1f per s\n", label, m_frames.size(), seconds, fps);
        std::printf("%s: frame interval ms p50 %.2f p99 %.2f max %.2f; over 50 ms: %td\n", label,
                    percentile(intervals, 0.5), percentile(intervals, 0.99), percentile(intervals, 1.0), over50);
        std::printf("%s: item sync (render thread CPU) ms per frame p50 %.3f p99 %.3f max %.3f\n", label,
                    percentile(sync, 0.5), percentile(sync, 0.99), percentile(sync, 1.0));
        if (!own.empty())
            std::printf(
                "%s: map own time (its scene-graph sync) ms per frame p50 %.3f p99 %.3f max %.3f (%zu frames)\n", label,
                percentile(own, 0.5), percentile(own, 0.99), percentile(own, 1.0), own.size());
        std::printf("%s: process CPU %.1f %% of one core\n", label, 100.0 * cpu / (seconds * 1000.0));
        // Where each slow frame's time went: before the scene was synchronised (the GUI thread's
        // events, bindings and polish, or nothing to draw), the synchronisation, and the rendering
        // up to the swap.
        last = m_startMs;
        for (const Frame &f : m_frames) {
            if (f.swapMs - last > 40 && f.syncStartWall >= last)
                std::printf("%s: slow frame at %.2f s: %.1f ms = before sync %.1f + sync %.1f + render %.1f\n", label,
                            (f.swapMs - m_startMs) / 1000.0, f.swapMs - last, f.syncStartWall - last,
                            f.syncEndWall - f.syncStartWall, f.swapMs - f.syncEndWall);
            last = f.swapMs;
        }
        std::printf("RESULT %s fps=%.1f frames=%zu max_ms=%.1f over50=%td p50_ms=%.2f p99_ms=%.2f sync_p50=%.3f "
                    "sync_p99=%.3f map_p50=%.3f map_p99=%.3f cpu_pct=%.1f\n",
                    label, fps, m_frames.size(), percentile(intervals, 1.0), over50, percentile(intervals, 0.5),
                    percentile(intervals, 0.99), percentile(sync, 0.5), percentile(sync, 0.99), percentile(own, 0.5),
                    percentile(own, 0.99), 100.0 * cpu / (seconds * 1000.0));
        std::fflush(stdout);
    }

private:
    struct Frame {
        double swapMs;
        double syncMs;
        double ownMs;
        double syncStartWall;
        double syncEndWall;
    };
    std::function<double()> m_own;
    QMutex m_mutex;
    std::vector<Frame> m_frames;
    bool m_running = false;
    double m_startMs = 0, m_cpuStart = 0;
    // Written and read on the render thread only.
    double m_syncStart = 0, m_sync = 0, m_ownMs = NAN, m_syncStartWall = 0, m_syncEndWall = 0;
};

} // namespace flight_bench
