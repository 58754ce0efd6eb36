// The flight database's costs: one recorded sample (WAL, synchronous=NORMAL), reading a one-hour
// flight back, the summaries of a thousand flights, and opening a file of a thousand flights
// (its integrity check included).
#include "flight_db_fill.h"
#include "services/database/database_service.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using benchfill::fill;
using benchfill::samplePoint;

// A new file with one flight being recorded.
struct Recording {
    QTemporaryDir dir;
    DatabaseService db{dir.filePath(QStringLiteral("flight_records.db"))};
    QDateTime start = QDateTime::currentDateTime();
    Recording() { db.createFlightRecord(QStringLiteral("bench"), start, start).waitForFinished(); }
};

// One recorded sample as the recorder issues it: the flight row's update, then the point's
// insert, each committed on its own. Process CPU time covers the database thread too.
void BM_RecordSample(benchmark::State &state) {
    Recording rec;
    DatabaseService &db = rec.db;
    const QDateTime start = rec.start;
    int n = 0;
    for (auto _ : state) {
        const FlightDataPoint p = samplePoint(start.toMSecsSinceEpoch() + n * 20, n);
        db.updateFlightMetadata(QStringLiteral("bench"), p.timestamp(), n / 50, 600, 60, n);
        db.saveFlightDataPoint(QStringLiteral("bench"), p).waitForFinished();
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecordSample)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);

// The point's insert alone.
void BM_InsertDataPoint(benchmark::State &state) {
    Recording rec;
    DatabaseService &db = rec.db;
    const QDateTime start = rec.start;
    int n = 0;
    for (auto _ : state) {
        db.saveFlightDataPoint(QStringLiteral("bench"), samplePoint(start.toMSecsSinceEpoch() + n * 20, n))
            .waitForFinished();
        ++n;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InsertDataPoint)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);

// A one-hour flight at 10 points a second, read back whole.
void BM_ReadOneHourFlight(benchmark::State &state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("flight_records.db"));
    DatabaseService db(path);
    db.init().waitForFinished();
    fill(path, 1, 36'000);
    for (auto _ : state) {
        auto record = db.getFlightRecord(QStringLiteral("flight-0")).result();
        if (!record || record->dataPoints.size() != 36'000)
            state.SkipWithError("wrong point count");
        benchmark::DoNotOptimize(record);
    }
}
BENCHMARK(BM_ReadOneHourFlight)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

// The list of 1,000 flights of 1,000 points each: every summary and the count.
void BM_SummariesOf1000Flights(benchmark::State &state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("flight_records.db"));
    DatabaseService db(path);
    db.init().waitForFinished();
    fill(path, 1000, 1000);
    const int limit = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const FlightRecordPage page = db.getFlightRecordSummaries(0, limit).result();
        if (page.totalCount != 1000)
            state.SkipWithError("wrong flight count");
        benchmark::DoNotOptimize(page);
    }
}
BENCHMARK(BM_SummariesOf1000Flights)
    ->Arg(-1)
    ->Arg(20)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Opening a file of 1,000 flights of 1,000 points each (some 150 MB): the start-up's integrity
// check reads every page once. The file stays in the page cache of the system between runs.
void BM_OpenFileOf1000Flights(benchmark::State &state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("flight_records.db"));
    {
        DatabaseService db(path);
        db.init().waitForFinished();
    }
    fill(path, 1000, 1000);
    for (auto _ : state) {
        DatabaseService db(path);
        db.init().waitForFinished();
    }
}
BENCHMARK(BM_OpenFileOf1000Flights)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
