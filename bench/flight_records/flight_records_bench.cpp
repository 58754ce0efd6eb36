// Flight records and playback: one playback clock tick over a one-hour flight at x8 (binary search
// from the current point, then the current point's values), a seek anywhere (binary search over
// the whole flight), and opening the records list over 1,000 stored flights.
#include "../database/flight_db_fill.h"
#include "models/telemetry_writer.h"
#include "pages/flight_playback/flight_playback_controller.h"
#include "pages/flight_records/flight_records_controller.h"
#include "services/database/database_service.h"
#include "services/flight_record/flight_record_service.h"
#include "states/connection_state.h"

#include <reactive/scheduler.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

namespace {

constexpr int kPoints = 36'000; // one hour at 10 points a second

QCoreApplication &app() {
    static int argc = 1;
    static char name[] = "bench_flight_records";
    static char *argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

FlightRecord hourFlight() {
    FlightRecord r;
    r.id = QStringLiteral("bench");
    r.dataPoints.reserve(kPoints);
    for (int n = 0; n < kPoints; ++n)
        r.dataPoints.append(benchfill::samplePoint(1'735'689'600'000 + qint64(n) * 100, n));
    return r;
}

// One 16 ms tick at x8 as the periodic timer runs it (the clock moves 128 ms, about one point in
// every tick changes). At the end of the flight playback starts again, outside the timing.
void BM_PlaybackTick(benchmark::State &state) {
    sv::ScopedManualClock clock;
    FlightPlaybackController pb(nullptr, [] {});
    pb.setRecord(hourFlight());
    pb.setPlaybackSpeed(8.0);
    pb.startPlayback();
    for (auto _ : state) {
        clock.clock.advance(FlightPlaybackController::kTickMs);
        if (!pb.isPlaying()) {
            state.PauseTiming();
            pb.startPlayback();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlaybackTick)->Unit(benchmark::kMicrosecond);

// A seek to a random place: search over the whole flight and the point's values.
void BM_PlaybackSeek(benchmark::State &state) {
    FlightPlaybackController pb(nullptr, [] {});
    pb.setRecord(hourFlight());
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> where(0.0, 1.0);
    for (auto _ : state)
        pb.seekTo(where(rng));
    benchmark::DoNotOptimize(pb.currentIndex());
}
BENCHMARK(BM_PlaybackSeek)->Unit(benchmark::kMicrosecond);

// Opening the records list: the controller is created and started, and its first page of twenty
// summaries is in the list model (the loading view gone), over a file of 1,000 flights with 1,000
// points each. Wall time, the database thread included.
void BM_OpenRecordsListOf1000Flights(benchmark::State &state) {
    app();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("flight_records.db"));
    DatabaseService db(path);
    db.init().waitForFinished();
    benchfill::fill(path, 1000, 1000);
    ConnectionState link;
    TelemetryWriter writer;
    TelemetryData &data = writer.data();
    FlightRecordService recorder(link, data, db);
    for (auto _ : state) {
        FlightRecordsController page(&recorder, [](const QString &, const QVariant &) {});
        page.onStart();
        QElapsedTimer guard;
        guard.start();
        while (page.isLoading() && guard.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        if (page.isLoading() || page.recordsModel()->rowCount() != 20 || !page.hasMoreRecords())
            state.SkipWithError("the first page did not arrive");
    }
}
BENCHMARK(BM_OpenRecordsListOf1000Flights)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
