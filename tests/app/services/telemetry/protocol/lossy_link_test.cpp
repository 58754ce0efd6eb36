// A link that loses 10% of the frames in each direction, telemetry streaming alongside: the full
// parameter list still arrives whole, and a 50-item mission goes up and comes back intact.

#include "sim_fixture.h"

using namespace simtest;

namespace {

class LossyLink : public SimFixture, public ::testing::WithParamInterface<uint32_t> {
protected:
    void SetUp() override {
        sim::Options options; // telemetry on: it competes for the link and for the losses
        sim::FaultPlan faults;
        faults.dropRateUp = 0.10;
        faults.dropRateDown = 0.10;
        faults.seed = GetParam();
        connect(options, faults);
    }
};

TEST_P(LossyLink, ParameterListEndsWhole) {
    adapter->requestParameters();
    run(120'000);
    EXPECT_GT(vehicle->stats().framesDroppedDown, 100u);
    EXPECT_GT(vehicle->stats().framesDroppedUp, 0u);
    EXPECT_TRUE(data.parameterListComplete());
    ASSERT_EQ(data.parameterCount(), 1285);
    for (const sim::Parameter &p : vehicle->parameters()) {
        const auto got = data.parameter(p.name);
        ASSERT_TRUE(got) << p.name.toStdString();
        EXPECT_EQ(got->value(), double(p.value)) << p.name.toStdString();
    }
    EXPECT_FALSE(logged(logs, QStringLiteral("参数下载不完整")));
}

// The vehicle answers single reads as ArduPlane does (50 a second, 20 queued, the rest dropped
// without a word) and streams its list at 2,000 a second (0.65 s for the whole list here). With
// 10 % lost each way the list is streamed again and the rest read one by one: whole within about
// two streams' time, never a read dropped for a full queue.
TEST_P(LossyLink, ParameterListIsWholeSoonWithoutOverrunningTheVehiclesReadQueue) {
    ASSERT_EQ(vehicle->options().paramReadQueueDepth, MavlinkParameterProtocol::kVehicleReadQueue);
    adapter->requestParameters();
    int64_t wholeAfter = 0;
    for (; data.parameterCount() < 1285 && wholeAfter < 60'000; wholeAfter += 5)
        run(5);
    ASSERT_EQ(data.parameterCount(), 1285);
    EXPECT_LE(wholeAfter, 2'000);
    EXPECT_GE(sent(mavlink::ParamRequestList::kId), 2);
    EXPECT_GT(vehicle->stats().paramReadIndexes.size(), 0u);
    EXPECT_EQ(vehicle->stats().paramReadsRefused, 0);
    EXPECT_LE(vehicle->stats().paramReadQueuePeak, MavlinkParameterProtocol::kFillWindow);
    EXPECT_FALSE(logged(logs, QStringLiteral("参数下载不完整")));
}

TEST_P(LossyLink, FiftyItemMissionUploadsAndDownloadsIntact) {
    std::vector<Waypoint> items;
    for (int seq = 0; seq < 50; ++seq) {
        Waypoint w;
        w.seq = seq;
        w.position = QGeoCoordinate(47.3977419 + seq * 0.0003, 8.5455938 + (seq % 7) * 0.0004);
        w.altitude = 40 + seq % 5 * 10;
        w.command = seq == 49 ? 21 : 16; // land at the end
        w.param1 = seq % 4;
        w.param2 = 3;
        items.push_back(w);
    }
    adapter->prepareMissionUpload(items);
    QFuture<bool> uploaded = adapter->uploadMission();
    run(35'000);
    ASSERT_TRUE(uploaded.isFinished());
    ASSERT_TRUE(uploaded.result());
    ASSERT_EQ(vehicle->mission().size(), 50u);
    for (size_t i = 0; i < 50; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(vehicle->mission()[i].seq, int(i));
        EXPECT_NEAR(vehicle->mission()[i].latitude, items[i].position.latitude(), 1.01e-7);
        EXPECT_NEAR(vehicle->mission()[i].longitude, items[i].position.longitude(), 1.01e-7);
        EXPECT_EQ(vehicle->mission()[i].command, items[i].command);
    }

    writer.clear();
    adapter->requestMissionList();
    run(60'000);
    EXPECT_FALSE(missions().isDownloadingMission());
    ASSERT_EQ(data.waypoints().size(), 50);
    EXPECT_EQ(data.waypointCount(), 50);
    for (int i = 0; i < 50; ++i) {
        SCOPED_TRACE(i);
        const Waypoint &w = data.waypoints().at(i);
        EXPECT_EQ(w.seq, i);
        EXPECT_NEAR(w.position.latitude(), items[size_t(i)].position.latitude(), 2.01e-7);
        EXPECT_NEAR(w.position.longitude(), items[size_t(i)].position.longitude(), 2.01e-7);
        EXPECT_EQ(w.altitude, items[size_t(i)].altitude);
        EXPECT_EQ(w.command, items[size_t(i)].command);
        EXPECT_EQ(w.param1, items[size_t(i)].param1);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, LossyLink, ::testing::Values(1u, 2u, 3u));

// A fifth of the frames lost each way: every parameter still arrives, and the progress ends at
// 100. (bench_param_download runs seeds 1 to 20 at 10 % and 20 % and reports the times.)
class VeryLossyLink : public SimFixture, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(VeryLossyLink, ParameterListEndsWholeAt100Percent) {
    sim::FaultPlan faults;
    faults.dropRateUp = 0.20;
    faults.dropRateDown = 0.20;
    faults.seed = GetParam();
    connect(sim::Options{}, faults);
    adapter->requestParameters();
    run(60'000);
    ASSERT_EQ(data.parameterCount(), 1285);
    EXPECT_TRUE(data.parameterListComplete());
    EXPECT_EQ(data.paramProgress(), 100);
    EXPECT_FALSE(logged(logs, QStringLiteral("参数下载不完整")));
}

INSTANTIATE_TEST_SUITE_P(Seeds, VeryLossyLink, ::testing::Values(4u, 5u));

} // namespace
