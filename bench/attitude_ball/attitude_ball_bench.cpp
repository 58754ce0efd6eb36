// The cost of one picture of the attitude ball: every repaint once the still layers exist, and
// the first picture of a size (the still layers made and blurred).
#include "pages/main/attitude/attitude_ball.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace {

void ensureApp() {
    static int argc = 1;
    static char name[] = "bench_attitude_ball";
    static char *argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QGuiApplication app(argc, argv);
    }
}

attitude::Inputs moving(int i) {
    attitude::Inputs in;
    in.roll = (i % 60) - 30;
    in.pitch = (i % 40) - 20;
    in.yaw = i % 360;
    in.deviceHeading = 15;
    in.home = LatLng{22.5, 113.9};
    in.aircraft = LatLng{22.5 + 0.0008 * ((i % 7) - 3) / 3.0, 113.9 + 0.0008 * ((i % 5) - 2) / 2.0};
    return in;
}

void BM_Repaint(benchmark::State &state) {
    ensureApp();
    const double size = double(state.range(0));
    const int side = static_cast<int>(size);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    attitude::Painter painter;
    int i = 0;
    {
        QPainter p(&image);
        painter.paint(p, size, moving(i++), 0); // the still layers
    }
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter p(&image);
        benchmark::DoNotOptimize(painter.paint(p, size, moving(i++), 0));
    }
}
BENCHMARK(BM_Repaint)->Arg(180)->Arg(150)->Arg(120)->Unit(benchmark::kMicrosecond);
// The same with the CPU time of the whole process: the raster engine may hand parts of a fill to
// worker threads, whose time the column above leaves out.
BENCHMARK(BM_Repaint)->Name("BM_RepaintProcessCpu")->Arg(180)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

// A repaint as the item's scene-graph node paints it: the painter arrives with smoothing on.
void BM_RepaintSmoothHints(benchmark::State &state) {
    ensureApp();
    QImage image(180, 180, QImage::Format_ARGB32_Premultiplied);
    attitude::Painter painter;
    int i = 0;
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        benchmark::DoNotOptimize(painter.paint(p, 180, moving(i++), 0));
    }
}
BENCHMARK(BM_RepaintSmoothHints)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

void BM_FirstPicture(benchmark::State &state) {
    ensureApp();
    QImage image(180, 180, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        attitude::Painter painter;
        image.fill(Qt::transparent);
        QPainter p(&image);
        benchmark::DoNotOptimize(painter.paint(p, 180, moving(1), 0));
    }
}
BENCHMARK(BM_FirstPicture)->Unit(benchmark::kMillisecond);

} // namespace
