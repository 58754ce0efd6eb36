// Cost of the lists that grow during a flight: track points and parameters.
// The per-item cost must not grow with the length of the list (no copy of the whole list per
// item, no scan per parameter).
#include "models/telemetry_writer.h"

#include <benchmark/benchmark.h>

#include <QObject>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

constexpr int kFlightPoints = 100'000;
constexpr int kBucket = 10'000;

// About 5.5 m apart, so every point passes the track rule.
std::vector<QGeoCoordinate> flightPath(int n) {
    std::vector<QGeoCoordinate> points;
    points.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        points.emplace_back(30.0 + i * 0.00005, 114.0 + (i % 100) * 0.000001);
    return points;
}

// Appends a whole flight of 100,000 points, with a row listener attached as a track view would
// have, and reports the cost per point of the first and of the last 10,000.
void BM_TrackFlight100k(benchmark::State &state) {
    const auto points = flightPath(kFlightPoints);
    double firstNs = 0, lastNs = 0;
    int runs = 0;
    for (auto _ : state) {
        TelemetryWriter writer;
        TelemetryData &data = writer.data();
        writer.setSatelliteCount(12);
        long rows = 0;
        QObject::connect(data.trackPoints().notifier(), &sv::ObservableListSignals::inserted,
                         [&rows](int first, int last) { rows += last - first + 1; });
        std::vector<double> bucketNs;
        for (int b = 0; b < kFlightPoints / kBucket; ++b) {
            const auto t0 = std::chrono::steady_clock::now();
            for (int i = b * kBucket; i < (b + 1) * kBucket; ++i)
                writer.updatePosition(points[static_cast<size_t>(i)]);
            const auto t1 = std::chrono::steady_clock::now();
            bucketNs.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() / kBucket);
        }
        if (data.trackPoints().size() != kFlightPoints || rows != kFlightPoints) {
            state.SkipWithError("not every point was appended");
            return;
        }
        firstNs += bucketNs.front();
        lastNs += bucketNs.back();
        ++runs;
    }
    state.counters["first10k_ns_per_point"] = firstNs / runs;
    state.counters["last10k_ns_per_point"] = lastNs / runs;
    state.counters["last_over_first"] = lastNs / firstNs;
    state.SetItemsProcessed(state.iterations() * kFlightPoints);
    if (lastNs / firstNs > 1.5)
        state.SkipWithError("per-point cost grows with the track length");
}
BENCHMARK(BM_TrackFlight100k)->Unit(benchmark::kMillisecond)->Iterations(5);

// One appended point on a track that already holds range(0) points.
void BM_TrackAppendAtLength(benchmark::State &state) {
    const int existing = static_cast<int>(state.range(0));
    const auto points = flightPath(existing + 200'000);
    TelemetryWriter writer;
    TelemetryData &data = writer.data();
    writer.setSatelliteCount(12);
    for (int i = 0; i < existing; ++i)
        writer.updatePosition(points[static_cast<size_t>(i)]);
    size_t next = static_cast<size_t>(existing);
    for (auto _ : state) {
        writer.updatePosition(points[next]);
        if (++next == points.size()) {
            state.SkipWithError("ran out of prepared points");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TrackAppendAtLength)->Arg(0)->Arg(10'000)->Arg(100'000)->Iterations(100'000);

// A full parameter download of range(0) names, then a second pass that replaces each one.
void BM_ParameterDownload(benchmark::State &state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<Parameter> params;
    params.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        params.emplace_back(QStringLiteral("PARAM_%1").arg(i), i, QString(), 0, 100, 9);
    for (auto _ : state) {
        TelemetryWriter writer;
        TelemetryData &data = writer.data();
        for (const Parameter &p : params)
            writer.updateParameter(p);
        for (const Parameter &p : params)
            writer.updateParameter(p);
        benchmark::DoNotOptimize(data.parameters().size());
    }
    state.SetItemsProcessed(state.iterations() * count * 2);
}
BENCHMARK(BM_ParameterDownload)->Arg(1'000)->Arg(10'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

// Status texts past the cap of 50.
void BM_StatusText(benchmark::State &state) {
    TelemetryWriter writer;
    TelemetryData &data = writer.data();
    const QString text = QStringLiteral("PreArm: Throttle below failsafe");
    for (auto _ : state)
        writer.updateStatusText(text, 4);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StatusText);

} // namespace
