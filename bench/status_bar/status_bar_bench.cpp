// Status bar costs: one fixed-decimals number, and one telemetry change carried into the bar's
// items (the items showing the changed field built, formatted, compared and announced).
//   build/default/bin/bench_status_bar
#include "pages/main/status_bar/status_bar_controller.h"
#include "services/telemetry/telemetry_service.h"
#include "states/app_state.h"
#include "utils/number_format_util.h"

#include <benchmark/benchmark.h>

#include <QGeoCoordinate>

namespace {

class MemoryStore : public StatusItemStore {
public:
    QStringList getStringList(const QString &) const override { return {}; }
    std::optional<bool> getBool(const QString &) const override { return std::nullopt; }
    bool setStringList(const QString &, const QStringList &) override { return true; }
    bool setBool(const QString &, bool) override { return true; }
};

// The bar attached to a live record with a 3D fix, as on the flight screen.
struct LiveBar {
    LiveBar() {
        bar.attach(&telemetry);
        writer.setSatelliteCount(12);
    }

    std::unique_ptr<AppState> app = AppState::createForTest();
    MemoryStore store;
    TelemetryWriter writer;
    TelemetryService telemetry{writer};
    StatusBarController bar{app.get(), &store};
};

void BM_FixedOneDecimal(benchmark::State &state) {
    double v = 12.345;
    for (auto _ : state) {
        benchmark::DoNotOptimize(NumberFormatUtil::fixed(v, 1));
        v += 0.001;
    }
}
BENCHMARK(BM_FixedOneDecimal);

// One altitude change of the record, with a 10,000-point track behind it.
void BM_TelemetryChangeToItems(benchmark::State &state) {
    LiveBar live;
    TelemetryWriter &d = live.writer;
    for (int i = 0; i < 10000; ++i)
        d.updatePosition(QGeoCoordinate(39.9 + i * 0.0001, 116.4));
    double alt = 100;
    for (auto _ : state) {
        alt += 0.1;
        d.setRelativeAltitude(alt);
    }
    benchmark::DoNotOptimize(live.bar.items()->rowCount());
}
BENCHMARK(BM_TelemetryChangeToItems);

// One new track point: both distances carried along, not recounted.
void BM_TrackPointToItems(benchmark::State &state) {
    LiveBar live;
    TelemetryWriter &d = live.writer;
    double lat = 39.9;
    for (auto _ : state) {
        lat += 0.0001;
        d.updatePosition(QGeoCoordinate(lat, 116.4));
    }
    benchmark::DoNotOptimize(live.bar.items()->rowCount());
}
BENCHMARK(BM_TrackPointToItems);

} // namespace
