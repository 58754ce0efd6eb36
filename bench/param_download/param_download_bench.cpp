// The whole parameter list of the simulated vehicle (1,200 parameters, telemetry streaming
// alongside) over a link that loses a share of the frames each way, on simulated time.
//
// For each loss rate the benchmark downloads with seeds 1 to 20 and reports, in simulated
// milliseconds, the time until the record holds every parameter: the lossless time, the mean and
// the worst of the 20 runs, the worst as a multiple of the lossless time, and how many runs ended
// with the whole list. The goals: at 10 % loss each way the worst run within 3x the lossless
// time; at 20 % every run whole. The benchmark's own time is the wall time of the 20 runs.

#include "models/telemetry_data.h"
#include "services/telemetry/protocol/mavlink_adapter.h"
#include "utils/mavlink_command_util.h"

#include "reactive/scheduler.h"
#include "sim_link.h"
#include "sim_vehicle.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <memory>

namespace {

constexpr int64_t kLimitMs = 120'000;
constexpr int64_t kStepMs = 5;
constexpr int kSeeds = 20;

// Simulated ms from the list request until every parameter is in the record; -1 if it never is.
int64_t downloadMs(double loss, uint32_t seed) {
    sv::ScopedManualClock time;
    TelemetryData data;
    sim::FaultPlan faults;
    faults.dropRateUp = loss;
    faults.dropRateDown = loss;
    faults.seed = seed;
    sim::Vehicle vehicle(sim::Options{}, faults);
    sim::Link link(vehicle);
    auto adapter = std::make_unique<MavlinkAdapter>(data);
    adapter->init();
    link.setGroundReceiver([&](const QByteArray &bytes) { adapter->handleRawData(bytes); });
    MavlinkCommandUtil::setFrameSink([&](const QByteArray &frame) { link.sendToVehicle(frame); });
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
    MavlinkCommandUtil::setFrameSink({});
    adapter.reset();
    return result;
}

void BM_ParameterDownloadOnALossyLink(benchmark::State &state) {
    const double loss = double(state.range(0)) / 100.0;
    const int64_t lossless = downloadMs(0, 1);
    int64_t worst = 0;
    double sum = 0;
    int whole = 0;
    for (auto _ : state) {
        worst = 0;
        sum = 0;
        whole = 0;
        for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
            const int64_t ms = downloadMs(loss, seed);
            if (ms < 0) {
                worst = kLimitMs;
                continue;
            }
            ++whole;
            worst = std::max(worst, ms);
            sum += double(ms);
        }
    }
    state.counters["lossless_sim_ms"] = double(lossless);
    state.counters["worst_sim_ms"] = double(worst);
    state.counters["mean_sim_ms"] = whole > 0 ? sum / whole : 0;
    state.counters["worst_x_lossless"] = lossless > 0 ? double(worst) / double(lossless) : 0;
    state.counters["whole_runs"] = whole;
    state.counters["runs"] = kSeeds;
}
BENCHMARK(BM_ParameterDownloadOnALossyLink)->Arg(0)->Arg(10)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
