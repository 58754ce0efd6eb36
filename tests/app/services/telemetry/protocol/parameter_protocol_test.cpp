// The parameter protocol against the simulated vehicle: full download with its completion rule
// and hole filling, the 60 s limit, single reads, confirmed and unconfirmed writes (also two
// writes of one name in quick succession) and the serial-port re-request.

#include "data/parameter_metadata.h"
#include "sim_fixture.h"

#include <QSet>

using namespace simtest;

namespace {

class ParameterProtocol : public SimFixture {
protected:
    // A vehicle that streams its list at 250 a second: fetching a few dozen holes one by one
    // (50 a second) takes less time than streaming the whole list again.
    static sim::Options slowListVehicle() {
        sim::Options o = quietVehicle();
        o.paramStreamRate = 250;
        return o;
    }

    // Downloads the whole list and lets every timer run out.
    void download(int64_t ms = 30'000) {
        adapter->requestParameters();
        run(ms);
    }
};

TEST_F(ParameterProtocol, FullDownloadCompletesAt50MissingThenFillsTheHoles) {
    // 40 parameters spread over the list are lost on their first send.
    sim::FaultPlan faults;
    QSet<int> lostIndexes;
    const auto all = sim::planeParameters();
    for (int i = 17; i < 1285 && lostIndexes.size() < 40; i += 29) {
        faults.dropParamFirstSends.insert(all[size_t(i)].name, 1);
        lostIndexes.insert(i);
    }
    connect(slowListVehicle(), faults);

    std::vector<int> progress;
    int countAtCompletion = -1;
    int progressAtCompletion = -1;
    QObject::connect(&data, &TelemetryData::paramProgressChanged, [&] { progress.push_back(data.paramProgress()); });
    QObject::connect(&data, &TelemetryData::parameterListCompleteChanged, [&] {
        if (data.parameterListComplete()) {
            countAtCompletion = data.parameterCount();
            progressAtCompletion = data.paramProgress();
        }
    });

    adapter->requestParameters();
    EXPECT_TRUE(parameters().isLoadingParameters());
    EXPECT_EQ(sent(mavlink::ParamRequestList::kId), 1);
    run(30'000);

    // Completion at 1,235 of 1,285 (count - 50): round(1235 / 1285 * 100); then the progress goes
    // on with the holes and reads 100 once the last parameter is in.
    EXPECT_EQ(countAtCompletion, 1235);
    EXPECT_EQ(progressAtCompletion, 96);
    ASSERT_FALSE(progress.empty());
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(progress.back(), 100);
    EXPECT_TRUE(data.parameterListComplete());
    EXPECT_FALSE(parameters().isLoadingParameters());

    // The holes were asked for by index, once each, and the list ended whole and right.
    const auto &reads = vehicle->stats().paramReadIndexes;
    EXPECT_EQ(QSet<int>(reads.begin(), reads.end()), lostIndexes);
    EXPECT_EQ(reads.size(), size_t(lostIndexes.size()));
    ASSERT_EQ(data.parameterCount(), 1285);
    for (const sim::Parameter &p : vehicle->parameters()) {
        const auto got = data.parameter(p.name);
        ASSERT_TRUE(got) << p.name.toStdString();
        EXPECT_EQ(got->value(), double(p.value));
        EXPECT_EQ(got->type(), p.type);
        EXPECT_EQ(got->description(), ParameterMetadata::description(p.name));
        EXPECT_EQ(got->min(), 0);
        EXPECT_EQ(got->max(), 0);
    }
    EXPECT_TRUE(parameters().missingIndexes().empty());
    EXPECT_FALSE(logged(logs, QStringLiteral("参数下载不完整")));
    EXPECT_EQ(parameters().parameterTypes().value(QStringLiteral("FLTMODE_CH")), 2);
    // Each value carries the documentation's description of its name.
    EXPECT_FALSE(data.parameter(QStringLiteral("FLTMODE_CH"))->description().isEmpty());
}

// Part of the list can reach the record before our download tracks it: the vehicle was already
// streaming it (a list request sent while the protocol was still being detected). The progress
// counts every distinct parameter held, so it ends at 100 and never falls back.
TEST_F(ParameterProtocol, ProgressCountsEveryParameterHeldAlsoThoseBeforeTheDownload) {
    struct Case {
        const char *name;
        int64_t streamBeforeMs; // the earlier stream runs this long before our download (-1: never)
    };
    // 1,285 parameters, 5 every 20 ms: 1,175 arrive within 4.7 s.
    const Case cases[] = {{"the download is never started", -1}, {"the download starts near the end", 4'700}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writer.clear();
        connect();
        std::vector<int> progress;
        const auto watch = QObject::connect(&data, &TelemetryData::paramProgressChanged,
                                            [&] { progress.push_back(data.paramProgress()); });
        adapter->commands().requestParameterList(); // not through the download
        if (c.streamBeforeMs >= 0) {
            run(c.streamBeforeMs);
            EXPECT_GE(data.parameterCount(), 1150);
            adapter->requestParameters();
        }
        run(30'000);
        QObject::disconnect(watch);

        EXPECT_EQ(data.parameterCount(), 1285);
        EXPECT_TRUE(data.parameterListComplete());
        EXPECT_EQ(data.paramProgress(), 100);
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    }
}

TEST_F(ParameterProtocol, SixtySecondLimitWithFewAndWithNoEntries) {
    struct Case {
        const char *name;
        int valuesBeforeSilence; // -1: silent from the start
        bool completeAfterLimit;
        int progress;
    };
    for (const Case c : {Case{"ten of 1285", 10, true, 1}, Case{"none", -1, false, 0}}) {
        SCOPED_TRACE(c.name);
        writer.clear();
        logs.records.clear();
        sim::FaultPlan faults;
        faults.silent = c.valuesBeforeSilence < 0;
        faults.silentAfterParamValues = c.valuesBeforeSilence;
        connect(quietVehicle(), faults);

        adapter->requestParameters();
        run(59'999);
        EXPECT_FALSE(data.parameterListComplete());
        EXPECT_FALSE(logged(logs, QStringLiteral("参数加载超时，强制完成加载")));
        run(1);
        EXPECT_TRUE(logged(logs, QStringLiteral("参数加载超时，强制完成加载")));
        EXPECT_EQ(data.parameterListComplete(), c.completeAfterLimit);
        EXPECT_EQ(data.parameterCount(), std::max(0, c.valuesBeforeSilence));
        EXPECT_EQ(data.paramProgress(), c.progress);
        EXPECT_FALSE(parameters().isLoadingParameters());
    }
}

TEST_F(ParameterProtocol, DeadLinkStopsAskingAndLogsTheMissingOnes) {
    sim::FaultPlan faults;
    faults.silentAfterParamValues = 10;
    connect(quietVehicle(), faults);
    adapter->requestParameters();
    run(150);
    EXPECT_EQ(data.parameterCount(), 10);
    run(10'000);
    // A few requests at a time, each asked again after its wait, until several waits in a row
    // brought nothing at all: a couple of seconds, not the 60 s limit.
    const int asked = sent(mavlink::ParamRequestRead::kId);
    EXPECT_GE(asked, MavlinkParameterProtocol::kFillWindow * MavlinkParameterProtocol::kSilentWaits);
    EXPECT_LE(asked, 4 * MavlinkParameterProtocol::kFillWindow * MavlinkParameterProtocol::kSilentWaits);
    EXPECT_TRUE(logged(logs, QStringLiteral("参数下载不完整，缺少 1275 个参数: #10, #11")));
    const int before = int(sentIds.size());
    run(60'000);
    EXPECT_EQ(int(sentIds.size()), before);
}

TEST_F(ParameterProtocol, KeepsAskingWhileAnythingIsAnsweredAndKeepsAFewRequestsInFlight) {
    // One parameter is lost on its first 9 sends (more than the 6 asks a fixed limit allowed, the
    // last ones answered by nothing else), 60 others once: the download goes on until it is whole.
    sim::FaultPlan faults;
    const auto all = sim::planeParameters();
    faults.dropParamFirstSends.insert(all[700].name, 9);
    for (int i = 900; i < 960; ++i)
        faults.dropParamFirstSends.insert(all[size_t(i)].name, 1);
    connect(slowListVehicle(), faults);
    adapter->requestParameters();
    run(60'000);
    EXPECT_EQ(data.parameterCount(), 1285);
    EXPECT_EQ(data.paramProgress(), 100);
    EXPECT_TRUE(parameters().missingIndexes().empty());
    EXPECT_FALSE(logged(logs, QStringLiteral("参数下载不完整")));
    const auto &reads = vehicle->stats().paramReadIndexes;
    EXPECT_EQ(std::count(reads.begin(), reads.end(), 700), 9); // the stream's send was the first loss
    // The 60 holes of one block were each asked for once: answered within their wait.
    EXPECT_EQ(std::count_if(reads.begin(), reads.end(), [](int i) { return i >= 900 && i < 960; }), 60);
}

TEST_F(ParameterProtocol, LostListRequestIsSentAgain) {
    sim::FaultPlan faults;
    faults.dropEveryNthUp = 1; // the first list request is lost ...
    connect(quietVehicle(), faults);
    adapter->requestParameters();
    run(250);
    vehicle->faults().dropEveryNthUp = 0; // ... the link recovers
    run(30'000);
    EXPECT_EQ(sent(mavlink::ParamRequestList::kId), 2);
    EXPECT_EQ(data.parameterCount(), 1285);
    EXPECT_TRUE(data.parameterListComplete());
}

TEST_F(ParameterProtocol, SingleReadCompletesAfter100Ms) {
    connect();
    QFuture<void> read = adapter->requestParameter(QStringLiteral("BATT_CAPACITY"));
    run(99);
    EXPECT_FALSE(read.isFinished());
    run(1);
    EXPECT_TRUE(read.isFinished());
    ASSERT_TRUE(data.parameter(QStringLiteral("BATT_CAPACITY")));
    EXPECT_EQ(data.parameter(QStringLiteral("BATT_CAPACITY"))->value(),
              double(vehicle->parameter(QStringLiteral("BATT_CAPACITY"))->value));
}

TEST_F(ParameterProtocol, WritesReportWhetherTheVehicleConfirmedThem) {
    struct Case {
        const char *name;
        const char *param;
        double value;
        std::function<void(sim::FaultPlan &)> fault;
        bool confirmed;
        int64_t finishedAfterMs;
        double vehicleValueAfter; // NaN: unchanged
    };
    const double unchanged = std::nan("");
    const int64_t readBack = 600; // the read-back after 500 ms, answered after the vehicle's 100 ms round trip
    const std::vector<Case> cases = {
        {"accepted", "FLTMODE_CH", 6, {}, true, 500, 6},
        {"float rounding only", "TECS_SPDWEIGHT", 0.1, {}, true, 500, double(0.1f)},
        {"answer to the write lost, read-back answers", "FLTMODE_CH", 7,
         [](sim::FaultPlan &f) { f.dropParamFirstSends.insert(QStringLiteral("FLTMODE_CH"), 1); }, true, readBack, 7},
        {"refused: old value comes back", "MAV_SYSID", 9,
         [](sim::FaultPlan &f) { f.readOnlyParams.insert(QStringLiteral("MAV_SYSID")); }, false, readBack, unchanged},
        {"integer parameter rounds the value", "FLTMODE_CH", 5.4, {}, false, readBack, 5},
        {"write ignored, read-back shows old value", "THR_MAX", 1,
         [](sim::FaultPlan &f) { f.unansweredParamSets.insert(QStringLiteral("THR_MAX")); }, false, readBack,
         unchanged},
        {"no answer at all", "THR_MAX", 1, [](sim::FaultPlan &f) { f.silent = true; }, false, 1000, unchanged},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writer.clear();
        sim::FaultPlan faults;
        connect(quietVehicle(), faults);
        download(); // types known from the list
        if (c.fault)
            c.fault(vehicle->faults());
        const QString name = QLatin1String(c.param);
        const float before = vehicle->parameter(name)->value;
        paramSets.clear();

        QFuture<void> write = adapter->setParameter(name, c.value);
        run(c.finishedAfterMs - 1);
        EXPECT_FALSE(write.isFinished());
        run(1);
        ASSERT_TRUE(write.isFinished());
        EXPECT_EQ(failedWithAdapterError(write), !c.confirmed);

        ASSERT_EQ(paramSets.size(), 1u);
        EXPECT_EQ(paramSets[0].param_type, vehicle->parameter(name)->type);
        EXPECT_EQ(paramSets[0].param_value, float(c.value));
        const double expected = std::isnan(c.vehicleValueAfter) ? double(before) : c.vehicleValueAfter;
        EXPECT_EQ(double(vehicle->parameter(name)->value), expected);
        EXPECT_EQ(data.parameter(name)->value(), expected); // the record shows what the vehicle holds
    }
}

TEST_F(ParameterProtocol, SecondWriteOfANameBeforeTheFirstIsConfirmedEndsBoth) {
    // Two check boxes of one mask ticked 200 ms apart: the first write's confirmation would see
    // the second value. Both end when the second is confirmed, as it ends.
    const QString name = QStringLiteral("FLTMODE_CH");
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "accepted");
        writer.clear();
        connect(quietVehicle());
        download();
        if (refused)
            vehicle->faults().readOnlyParams.insert(name);
        const float before = vehicle->parameter(name)->value;
        QFuture<void> first = adapter->setParameter(name, 6);
        run(200);
        QFuture<void> second = adapter->setParameter(name, 7);
        run(refused ? 599 : 499); // the second's confirmation, or its read-back
        EXPECT_FALSE(first.isFinished());
        EXPECT_FALSE(second.isFinished());
        run(1);
        ASSERT_TRUE(first.isFinished());
        ASSERT_TRUE(second.isFinished());
        EXPECT_EQ(failedWithAdapterError(first), refused);
        EXPECT_EQ(failedWithAdapterError(second), refused);
        EXPECT_EQ(vehicle->parameter(name)->value, refused ? before : 7.0f);
    }
}

TEST_F(ParameterProtocol, WriteOfAnUnknownNameGoesAsRealAndFails) {
    connect();
    QFuture<void> write = adapter->setParameter(QStringLiteral("NOT_THERE"), 1);
    run(1000);
    ASSERT_EQ(paramSets.size(), 1u);
    EXPECT_EQ(paramSets[0].param_type, MavlinkParameterProtocol::kDefaultParamType);
    EXPECT_TRUE(failedWithAdapterError(write));
    EXPECT_TRUE(logged(logs, QStringLiteral("参数写入未确认: NOT_THERE")));
}

TEST_F(ParameterProtocol, SerialPortRequestOnTheLinkIsFollowedByOurOwnRead) {
    connect();
    for (const char *name : {"SERIAL2_BAUD", "SERIAL2_OPTIONS", "SERIAL4_PROTOCOL", "SERIALX"}) {
        mavlink::ParamRequestRead seen;
        seen.target_system = 1;
        seen.param_index = -1;
        std::strncpy(seen.param_id.data(), name, 16);
        vehicle->send(seen);
    }
    run(504); // link latency 5 ms
    EXPECT_TRUE(vehicle->stats().paramReadNames.isEmpty());
    run(10);
    EXPECT_EQ(vehicle->stats().paramReadNames,
              QStringList({QStringLiteral("SERIAL2_BAUD"), QStringLiteral("SERIAL4_PROTOCOL")}));
    run(120); // single reads take about 100 ms there and back
    EXPECT_TRUE(data.parameter(QStringLiteral("SERIAL2_BAUD")));
    EXPECT_TRUE(data.parameter(QStringLiteral("SERIAL4_PROTOCOL")));
    EXPECT_FALSE(data.parameter(QStringLiteral("SERIAL2_OPTIONS")));
}

TEST(ParamId, DecodedTrimmedAndWithoutNuls) {
    auto id = [](const char *text, size_t n) {
        std::array<char, 16> a{};
        std::memcpy(a.data(), text, n);
        return MavlinkParameterProtocol::decodeParamId(a);
    };
    EXPECT_EQ(id("FLTMODE_CH", 10), QStringLiteral("FLTMODE_CH"));
    EXPECT_EQ(id("SERIAL1_PROTOCOL", 16), QStringLiteral("SERIAL1_PROTOCOL")); // 16 characters, no NUL
    EXPECT_EQ(id("  RTL_ALT", 9), QStringLiteral("RTL_ALT"));
}

} // namespace
