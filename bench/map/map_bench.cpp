// Map component costs: one frame's track geometry and the growth of a long track.
//   build/default/bin/bench_map
#include "map/map_geometry.h"
#include "map/map_path.h"
#include "utils/map_util.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

using namespace sv::map;

namespace {
// A flown track: a random walk with gentle turns, about 5 m between points (a 100,000-point
// flight is 500 km of wandering over a region some tens of kilometres across).
std::vector<GeoPoint> flownTrack(int n) {
    std::mt19937 rng(42);
    std::normal_distribution<double> turn(0.0, 0.05);
    std::vector<GeoPoint> out;
    out.reserve(static_cast<size_t>(n));
    double lat = 39.9042, lon = 116.4074, heading = 0.3;
    for (int i = 0; i < n; ++i) {
        heading += turn(rng);
        lat += 5.0 * std::cos(heading) / 111320.0;
        lon += 5.0 * std::sin(heading) / (111320.0 * std::cos(lat * M_PI / 180));
        out.push_back({lat, lon});
    }
    return out;
}

const std::vector<GeoPoint> &track100k() {
    static const std::vector<GeoPoint> t = flownTrack(100000);
    return t;
}

// Zoom 16 on the track's end (the flight screen following the aircraft), zoom 13 (a wide view),
// zoom 9 (the whole track in the window).
void BM_PrepareFrame100k(benchmark::State &state) {
    MapPath path;
    path.assign(track100k());
    const GeoPoint last = track100k().back();
    const Camera cam{last, static_cast<double>(state.range(0)), QSizeF(1280, 800)};
    std::vector<QPolygonF> runs;
    size_t kept = 0;
    for (auto _ : state) {
        path.prepareFrame(cam, QRectF(0, 0, 1280, 800), 3, 0.5, runs);
        kept = 0;
        for (const auto &r : runs)
            kept += r.size();
        benchmark::DoNotOptimize(runs.data());
    }
    state.counters["kept_points"] = static_cast<double>(kept);
    state.counters["runs"] = static_cast<double>(runs.size());
}
BENCHMARK(BM_PrepareFrame100k)->Arg(16)->Arg(13)->Arg(9)->Unit(benchmark::kMicrosecond);

// 10,000 appends (projection kept for drawing plus both running distances) onto a track that
// already has range(0) points: the first 10k against the last 10k of a 100k track.
void BM_Append10kOnto(benchmark::State &state) {
    const auto &all = track100k();
    const size_t before = static_cast<size_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        MapPath path;
        path.reserve(all.size());
        TrackDistance distance;
        for (size_t i = 0; i < before; ++i) {
            path.append(all[i]);
            distance.append({all[i].lat, all[i].lon});
        }
        state.ResumeTiming();
        for (size_t i = before; i < before + 10000; ++i) {
            path.append(all[i]);
            distance.append({all[i].lat, all[i].lon});
            benchmark::DoNotOptimize(distance.totalMetres());
            benchmark::DoNotOptimize(distance.straightMetres());
        }
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_Append10kOnto)->Arg(0)->Arg(90000)->Unit(benchmark::kMillisecond);
} // namespace
