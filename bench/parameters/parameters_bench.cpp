// The parameter list page against the simulated plane's 1,200 parameters.
//
// BM_ParameterFilterPass: one pass of the search filter over the whole list, as the page runs it
// for every value that arrives during a download and 300 ms after the last keystroke. "batt"
// (a few dozen matches, in names and descriptions) is filtered again and again, so each pass
// tests every name and description and changes no row; with alternate=1 each pass switches
// between "batt" and "thr", so the rows shown change too. Repeated; min, median and max of
// the repetitions are reported.
//
// BM_ApplyTwentyChanges: a saved set that differs from the vehicle in 20 values is applied to
// the simulated vehicle over the in-memory link, on simulated time: every write waits for the
// vehicle's confirmation and 50 ms more before the next. Reported: simulated ms per change.

#include "data/parameter_metadata.h"
#include "models/telemetry_writer.h"
#include "pages/parameters/parameters_controller.h"
#include "services/database/database_service.h"
#include "services/telemetry/protocol/mavlink_adapter.h"
#include "services/telemetry/telemetry_service.h"
#include "states/connection_state.h"
#include "utils/ui_util.h"

#include "reactive/scheduler.h"
#include "sim_link.h"
#include "sim_vehicle.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <memory>

namespace {

// Futures finish through the event loop: one application object for the whole program.
QCoreApplication &app() {
    static int argc = 1;
    static char name[] = "bench_parameters";
    static char *argv[] = {name, nullptr};
    static QCoreApplication instance(argc, argv);
    return instance;
}

void BM_ParameterFilterPass(benchmark::State &state) {
    app();
    const bool alternate = state.range(0) != 0;
    TelemetryWriter writer;
    for (const sim::Parameter &p : sim::planeParameters())
        writer.updateParameter(Parameter(p.name, p.value, ParameterMetadata::description(p.name), 0, 0, p.type));
    TelemetryService telemetry(writer);
    ConnectionState connection;
    connection.setIsConnected(true);
    ParametersController controller(&telemetry, &connection, nullptr);
    controller.onStart();
    int pass = 0;
    for (auto _ : state) {
        const bool thr = alternate && (++pass % 2 == 0);
        controller.setSearchQuery(thr ? QStringLiteral("thr") : QStringLiteral("batt"));
        controller.refilter();
        benchmark::DoNotOptimize(controller.rows().size());
    }
    state.counters["parameters"] = writer.data().parameterCount();
    state.counters["shown"] = controller.rows().size();
    controller.onClose();
}
BENCHMARK(BM_ParameterFilterPass)
    ->ArgName("alternate")
    ->Arg(0)
    ->Arg(1)
    ->Repetitions(15)
    ->ComputeStatistics("min", [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); })
    ->ComputeStatistics("max", [](const std::vector<double> &v) { return *std::max_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_ApplyTwentyChanges(benchmark::State &state) {
    constexpr int kChanges = 20;
    app();
    double perChange = 0;
    for (auto _ : state) {
        sv::ScopedManualClock time;
        QTemporaryDir dir;
        TelemetryWriter writer;
        sim::Vehicle vehicle{sim::Options{}, sim::FaultPlan{}};
        sim::Link link(vehicle);
        TelemetryService telemetry(writer, [&](const QString &, TelemetryWriter &w, const LinkSender &) {
            return std::make_unique<MavlinkAdapter>(w, LinkSender(
                                                           [&](const QByteArray &frame, QString &) {
                                                               link.sendToVehicle(frame);
                                                               return true;
                                                           },
                                                           [] { return true; }));
        });
        telemetry.setAdapter(QStringLiteral("mavlink"));
        link.setGroundReceiver([&](const QByteArray &bytes) { telemetry.handleRawData(bytes); });
        vehicle.start();
        auto turn = [&](const std::function<bool()> &done) {
            for (int i = 0; i < 200'000 && !done(); ++i) {
                QCoreApplication::processEvents();
                time.clock.advance(5);
            }
        };
        telemetry.requestParameters();
        turn([&] { return writer.data().parameterCount() >= int(vehicle.parameters().size()); });

        // A set that differs in 20 plain values.
        DatabaseService database(dir.filePath(QStringLiteral("flight_records.db")));
        QList<Parameter> saved;
        int changed = 0;
        for (const Parameter &p : writer.data().parameters()) {
            const bool change = changed < kChanges && p.name().startsWith(QStringLiteral("RC")) &&
                                p.name().endsWith(QStringLiteral("_TRIM"));
            changed += change ? 1 : 0;
            saved << (change ? Parameter(p.name(), p.value() + 1, {}, 0, 0, p.type()) : p);
        }
        const QString id = DatabaseService::newParameterSetId();
        database.saveParameterSet(id, QStringLiteral("bench"), saved).waitForFinished();

        ConnectionState connection;
        connection.setIsConnected(true);
        ParametersController controller(&telemetry, &connection, &database);
        UiUtil::instance().attachConfirmHost();
        QObject answers;
        QObject::connect(&UiUtil::instance(), &UiUtil::confirmRequested, &answers,
                         [](int id, const QString &, const QString &, const QString &, const QString &) {
                             // Answered from the event loop, once the question is registered.
                             QMetaObject::invokeMethod(
                                 &UiUtil::instance(), [id] { UiUtil::instance().answerConfirm(id, true); },
                                 Qt::QueuedConnection);
                         });
        QFuture<void> applied = controller.applySet(id);
        QElapsedTimer wait;
        wait.start();
        while (!controller.isApplying() && wait.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const int64_t start = time.clock.nowMs();
        turn([&] { return applied.isFinished(); });
        perChange = double(time.clock.nowMs() - start) / kChanges;
        UiUtil::instance().detachConfirmHost();
        database.waitForIdle();
    }
    state.counters["sim_ms_per_change"] = perChange;
    state.counters["changes"] = kChanges;
}
BENCHMARK(BM_ApplyTwentyChanges)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
