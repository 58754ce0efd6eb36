// The OSD editor's canvas painted whole at 1920 x 1080: the grid and 65 enabled elements in the
// shipped OSD font, analog and HD. Reported as min, median and max over 15 repetitions.
#include "pages/osd/osd_canvas_painter.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>

namespace {

// Creates the application object on the first call; later calls, one for every benchmark run, find
// it and do nothing. Qt keeps references to argc and argv, so these are static and live as long as
// the application.
void ensureApp() {
    static int argc = 1;
    static char name[] = "bench_osd_canvas";
    static char *argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        // Must be set before the application is constructed, as the platform plug-in is chosen
        // there. Offscreen lets the benchmark run without a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QGuiApplication app(argc, argv);
    }
}

// 65 elements spread over the grid, the captioned ones and a few shown by their names.
QList<osd_canvas::SceneItem> sixtyFiveElements() {
    const char *names[] = {
        "ASPEED",   "ASPD1",   "ASPD2",    "ESCRPM",   "HDOP",     "ALTITUDE", "BAT_VOLT", "BAT2_VLT", "RESTVOLT",
        "RSSI",     "CURRENT", "CURRENT2", "ESCAMPS",  "FLTMODE",  "SATS",     "BATUSED",  "BAT2USED", "HORIZON",
        "COMPASS",  "GPSLONG", "GPSLAT",   "HOME",     "GSPEED",   "PITCH",    "ROLL",     "VSPEED",   "THROTTLE",
        "HEADING",  "LINK_Q",  "RNGF",     "FENCE",    "AVGCELLV", "CELLVOLT", "VTX_PWR",  "CALLSIGN", "PLUSCODE",
        "SIDEBARS", "CLK",     "ATEMP",    "BTEMP",    "TEMP",     "ESCTEMP",  "EFF",      "CLIMBEFF", "FLTIME",
        "DIST",     "XTRACK",  "WIND",     "MESSAGE",  "HOMEDIST", "HOMEDIR",  "POWER",    "WAYPOINT", "ARMING",
        "STATS",    "DIST2",   "AOA",      "CRSSHAIR", "HGT_ABVT", "RRPM",     "ENERGY",   "TER_HGT",  "RC_PWR",
        "RC_SNR",   "RC_ANT"};
    // Ties the list to the count in the loop below; a name added or removed needs both changed.
    static_assert(std::size(names) == 65);
    QList<osd_canvas::SceneItem> items;
    // Columns run from 0 to 39 and rows from 0 to 17: element 18 goes to column 6, row 0. A cell
    // would repeat only after 360 elements, so no two of the 65 share one.
    for (int i = 0; i < 65; ++i)
        items.append({QString::fromLatin1(names[i]), QPoint((i * 7) % 40, i % 18)});
    return items;
}

void BM_PaintCanvas1920x1080(benchmark::State &state) {
    ensureApp();
    const bool hd = state.range(0) != 0;
    OsdFont font;
    font.loadFont(QStringLiteral(SKYVANE_SOURCE_DIR "/assets/images/clarity.png"));
    const QList<osd_canvas::SceneItem> items = sixtyFiveElements();
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // Part of the measured time. Without it each pass would paint over the picture of the last
        // one.
        image.fill(Qt::white);
        QPainter p(&image);
        osd_canvas::paintScene(p, font, hd, QSizeF(1920, 1080), items, QStringLiteral("ALTITUDE"));
        // Ends painting before the pixels are handed to the optimiser barrier.
        p.end();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.SetLabel(hd ? "HD 50x18" : "analog 30x16");
}
// Argument 0 paints the analog grid, 1 the HD grid. The library computes the median itself, while
// min and max have to be added; their functions get one value per repetition, so the vector they
// dereference into is not empty.
BENCHMARK(BM_PaintCanvas1920x1080)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("min", [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); })
    ->ComputeStatistics("max", [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); });

} // namespace
