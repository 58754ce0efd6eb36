// The whole parameter list of the simulated vehicle (1,285 parameters, telemetry streaming
// alongside) over a link that loses a share of the frames each way, on simulated time.
//
// The vehicle answers single reads as ArduPlane does (50 a second, 20 queued, the rest dropped,
// about 100 ms there and back) and streams the list at 2,000 a second. A second case keeps the
// simulator's earlier behaviour for comparison: reads answered at once without a queue limit, the
// list at 250 a second.
//
// For each loss rate the benchmark downloads with seeds 1 to 20 and reports, in simulated
// milliseconds, the time until the record holds every parameter: the lossless time, the least,
// median and worst of the 20 runs (a run that never ends whole counts as the 120 s limit), the
// worst as a multiple of the lossless time, and how many runs ended with the whole list. The
// goals: at 10 % loss each way the worst run within 3x the lossless time; at 20 % every run
// whole. The benchmark's own time is the wall time of the 20 runs.

#include "models/telemetry_writer.h"
#include "services/telemetry/protocol/mavlink_adapter.h"

#include "reactive/scheduler.h"
#include "sim_link.h"
#include "sim_vehicle.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr int64_t kLimitMs = 120'000;
constexpr int64_t kStepMs = 5;
constexpr int kSeeds = 20;

enum class Reads { ArduPlane, Instant };

sim::Options vehicleOptions(Reads reads) {
    sim::Options options;
    if (reads == Reads::Instant) {
        options.paramStreamRate = 250;
        options.paramReadRate = 0;
        options.paramReadQueueDepth = 0;
        options.paramReadDelayMs = 0;
    }
    return options;
}

// Simulated ms from the list request until every parameter is in the record; -1 if it never is.
int64_t downloadMs(Reads reads, double loss, uint32_t seed) {
    sv::ScopedManualClock time;
    TelemetryWriter writer;
    TelemetryData &data = writer.data();
    sim::FaultPlan faults;
    faults.dropRateUp = loss;
    faults.dropRateDown = loss;
    faults.seed = seed;
    sim::Vehicle vehicle(vehicleOptions(reads), faults);
    sim::Link link(vehicle);
    auto adapter = std::make_unique<MavlinkAdapter>(writer, LinkSender(
                                                                [&](const QByteArray &frame, QString &) {
                                                                    link.sendToVehicle(frame);
                                                                    return true;
                                                                },
                                                                [] { return true; }));
    adapter->init();
    link.setGroundReceiver([&](const QByteArray &bytes) { adapter->handleRawData(bytes); });
    vehicle.start();
    const int want = int(vehicle.parameters().size());

    const int64_t start = time.clock.nowMs();
    int64_t result = -1;
    adapter->requestParameters();
    while (time.clock.nowMs() - start < kLimitMs) {
        time.clock.advance(kStepMs);
        if (data.parameterCount() >= want) {
            result = time.clock.nowMs() - start;
            break;
        }
    }
    adapter.reset();
    return result;
}

void BM_ParameterDownloadOnALossyLink(benchmark::State &state) {
    const double loss = double(state.range(0)) / 100.0;
    const Reads reads = state.range(1) == 0 ? Reads::ArduPlane : Reads::Instant;
    const int64_t lossless = downloadMs(reads, 0, 1);
    std::vector<int64_t> times;
    int whole = 0;
    for (auto _ : state) {
        times.clear();
        whole = 0;
        for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
            const int64_t ms = downloadMs(reads, loss, seed);
            whole += ms >= 0 ? 1 : 0;
            times.push_back(ms >= 0 ? ms : kLimitMs);
        }
    }
    std::sort(times.begin(), times.end());
    const double median = double(times[kSeeds / 2 - 1] + times[kSeeds / 2]) / 2;
    state.counters["lossless_sim_ms"] = double(lossless);
    state.counters["min_sim_ms"] = double(times.front());
    state.counters["median_sim_ms"] = median;
    state.counters["max_sim_ms"] = double(times.back());
    state.counters["max_x_lossless"] = lossless > 0 ? double(times.back()) / double(lossless) : 0;
    state.counters["whole_runs"] = whole;
    state.counters["runs"] = kSeeds;
    state.SetLabel(reads == Reads::ArduPlane ? "ArduPlane reads" : "instant reads");
}
BENCHMARK(BM_ParameterDownloadOnALossyLink)
    ->ArgNames({"loss_pct", "instant_reads"})
    ->ArgsProduct({{0, 10, 20}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
