// Mission transfer against the simulated vehicle: download as MISSION_ITEM_INT and as
// MISSION_ITEM, lost items, uploads answered both ways, error acknowledgements and the 35 s limit.

#include "sim_fixture.h"

using namespace simtest;

namespace {

// Builds a list in which neighbouring items differ in position and altitude, so that swapped or
// repeated items show up. A count of 0 gives an empty list.
std::vector<Waypoint> plannedMission(int count) {
    std::vector<Waypoint> out;
    for (int seq = 0; seq < count; ++seq) {
        Waypoint w;
        w.seq = seq;
        // The steps have eight decimals, one more than the wire format holds, so rounding is
        // exercised: item 1 has latitude -35.36202753 and can arrive only as -35.3620275.
        w.position = QGeoCoordinate(-35.3632621 + seq * 0.00123457, 149.1652374 - seq * 0.00098765);
        w.altitude = 30 + seq;
        // Items 3, 7 and so on get the other command number, so a command that is fixed instead of
        // copied fails once a list has four items.
        w.command = seq % 4 == 3 ? 19 : 16;
        w.param1 = seq % 3;
        w.param2 = 2.5;
        w.current = seq == 0;
        out.push_back(w);
    }
    return out;
}

// The vehicle's stored item matches the uploaded waypoint (positions within one unit of 1e-7).
void expectSameItem(const sim::MissionItem &got, const Waypoint &want, double tolerance) {
    SCOPED_TRACE(want.seq);
    EXPECT_EQ(got.seq, want.seq);
    EXPECT_NEAR(got.latitude, want.position.latitude(), tolerance);
    EXPECT_NEAR(got.longitude, want.position.longitude(), tolerance);
    // The message carries altitude and parameters as 32-bit floats, so the wanted double is
    // narrowed before comparing.
    EXPECT_FLOAT_EQ(got.altitude, float(want.altitude));
    EXPECT_EQ(got.command, want.command);
    EXPECT_FLOAT_EQ(got.param1, float(want.param1));
    EXPECT_FLOAT_EQ(got.param2, float(want.param2));
    EXPECT_EQ(got.frame, want.frame);
    // plannedMission leaves this field at the Waypoint default, which has to go out as 1.
    EXPECT_EQ(got.autocontinue, 1);
}

class MissionTransfer : public SimFixture {
protected:
    // Uploading takes two steps: the list is handed over first, then the transfer starts and
    // returns a future that later holds success or failure. Nothing moves on until the test lets
    // time pass with run.
    QFuture<bool> upload(const std::vector<Waypoint> &items) {
        adapter->prepareMissionUpload(items);
        return adapter->uploadMission();
    }
};

TEST_F(MissionTransfer, DownloadAsItemIntAndAsItem) {
    for (bool legacyItems : {false, true}) {
        SCOPED_TRACE(legacyItems ? "MISSION_ITEM" : "MISSION_ITEM_INT");
        // Empties the record, since the five waypoints of the first pass would satisfy the size
        // check of the second.
        data.clear();
        sim::Options options = quietVehicle();
        options.replyWithMissionItem = legacyItems;
        connect(options);
        vehicle->setMission(sim::sampleMission(5, 22.5428, 113.9589));
        mavlink::MissionCurrent current;
        current.seq = 2;
        vehicle->send(current); // before the download: marks item 2 as current
        run(10);

        adapter->requestMissionList();
        run(1000);
        ASSERT_EQ(data.waypoints().size(), 5);
        EXPECT_EQ(data.waypointCount(), 5);
        // Near 113.96 degrees neighbouring 32-bit floats lie about 7.6e-6 apart, so the float form
        // may be off by 3.8e-6: within 1e-5 but far outside 1e-7.
        const double tolerance = legacyItems ? 1e-5 : 1e-7; // degrees as float vs. times 10^7
        for (int i = 0; i < 5; ++i) {
            const Waypoint &w = data.waypoints().at(i);
            const sim::MissionItem &want = vehicle->mission()[size_t(i)];
            EXPECT_EQ(w.seq, i);
            EXPECT_NEAR(w.position.latitude(), want.latitude, tolerance);
            EXPECT_NEAR(w.position.longitude(), want.longitude, tolerance);
            // Exact comparison is right here, because widening a float to double loses nothing.
            EXPECT_EQ(w.altitude, double(want.altitude));
            EXPECT_EQ(w.command, want.command);
            EXPECT_EQ(w.param2, double(want.param2));
            // The mark comes from the MissionCurrent message sent before the download, so it has
            // to be remembered until the items arrive.
            EXPECT_EQ(w.current, i == 2);
            EXPECT_TRUE(w.autocontinue);
        }
        // Every request was a MISSION_REQUEST_INT, one per item; one acknowledgement at the end.
        EXPECT_EQ(sent(mavlink::MissionRequestInt::kId), 5);
        // Holds in the legacy pass too: the vehicle's choice of reply does not change the kind of
        // request.
        EXPECT_EQ(sent(mavlink::MissionRequest::kId), 0);
        EXPECT_EQ(vehicle->stats().missionAcksReceived, 1);
        EXPECT_FALSE(missions().isDownloadingMission());
        // The sent messages add up over both passes, so the second needs a clean count.
        sentIds.clear();
    }
}

TEST_F(MissionTransfer, LostItemIsAskedForAgainAfter1500Ms) {
    sim::FaultPlan faults;
    // Item number and how many of its sends to lose: item 2 fails twice and gets through on the
    // third. Four items plus two repeats make the six requests expected at the end.
    faults.dropMissionItemFirstSends.insert(2, 2);
    connect(quietVehicle(), faults);
    vehicle->setMission(sim::sampleMission(4, 22.5, 113.9));
    adapter->requestMissionList();
    run(40); // count, items 0 and 1; item 2 lost
    EXPECT_EQ(sent(mavlink::MissionRequestInt::kId), 3);
    run(1500);
    EXPECT_EQ(sent(mavlink::MissionRequestInt::kId), 4); // lost again
    run(1500);
    EXPECT_EQ(sent(mavlink::MissionRequestInt::kId), 6); // third ask answered, item 3 asked for
    run(100);
    EXPECT_EQ(data.waypoints().size(), 4);
    EXPECT_EQ(vehicle->stats().missionAcksReceived, 1);
}

TEST_F(MissionTransfer, ItemThatNeverComesEndsTheDownloadAndKeepsTheOldMission) {
    connect();
    vehicle->setMission(sim::sampleMission(3, 22.5, 113.9));
    adapter->requestMissionList();
    run(1000);
    ASSERT_EQ(data.waypoints().size(), 3);
    // A copy, because the second download must leave the record as it is now.
    const std::vector<Waypoint> before = data.waypoints().items();

    vehicle->setMission(sim::sampleMission(6, 10.0, 20.0));
    // Far more losses than the protocol makes attempts, so item 4 never arrives.
    vehicle->faults().dropMissionItemFirstSends.insert(4, 1000);
    sentIds.clear();
    adapter->requestMissionList();
    run(60); // item 4 asked for 50 ms after the list request
    EXPECT_EQ(sent(mavlink::MissionRequestInt::kId), 5);
    // Item 4 is first asked for at 50 ms and gets six waits of 1500 ms, which ends at 9050 ms. 60
    // ms have passed, so this run stops at 9049 ms, with the download still alive, and the next
    // one crosses the limit.
    run(6 * 1500 - 10 - 1); // asked again 5 times, 1.5 s apart
    EXPECT_TRUE(missions().isDownloadingMission());
    // Items 0 to 4 once each, then five repeats for item 4.
    EXPECT_EQ(sent(mavlink::MissionRequestInt::kId), 5 + 5);
    run(1); // 1.5 s after the last ask: given up
    EXPECT_FALSE(missions().isDownloadingMission());
    EXPECT_TRUE(logged(logs, QStringLiteral("航点下载中断: 航点 4")));
    // Items 0 to 3 of the new mission did arrive, but an incomplete list must not reach the
    // record.
    EXPECT_EQ(data.waypoints().items(), before);
    EXPECT_EQ(data.waypointCount(), 3);
    EXPECT_EQ(vehicle->stats().missionAcksReceived, 1); // only the first download's
    // The count must stand still for 20 s more: giving up neither repeats a request nor starts a
    // new download.
    const int quietFrom = int(sentIds.size());
    run(20'000);
    EXPECT_EQ(int(sentIds.size()), quietFrom);
}

TEST_F(MissionTransfer, CountZeroRequestsNothingAndKeepsTheMission) {
    connect();
    adapter->prepareMissionUpload(plannedMission(2));
    // Puts a mission into the record, so that an empty answer has something it could wrongly
    // erase.
    data.updateWaypoints(plannedMission(2), 2);
    adapter->requestMissionList(); // the vehicle has no mission
    run(2000);
    EXPECT_EQ(sent(mavlink::MissionRequestInt::kId), 0);
    EXPECT_EQ(vehicle->stats().missionAcksReceived, 0);
    EXPECT_EQ(data.waypointCount(), 2);
}

TEST_F(MissionTransfer, UploadAnswersBothRequestKindsWithFullPrecisionItems) {
    // MISSION_ITEM would carry 149.1652301 as a 32-bit float (149.16523 at best): the vehicle gets
    // MISSION_ITEM_INT whichever request it uses, with degrees rounded to 1e-7, not cut.
    for (bool legacyRequests : {false, true}) {
        SCOPED_TRACE(legacyRequests ? "MISSION_REQUEST" : "MISSION_REQUEST_INT");
        sim::Options options = quietVehicle();
        options.requestWithMissionRequest = legacyRequests;
        connect(options);
        sentIds.clear();
        // Two positions are replaced by values whose scaled integers are known, so the result can
        // also be compared exactly further down.
        auto items = plannedMission(4);
        items[1].position = QGeoCoordinate(-35.3632621, 149.1652301);
        items[2].position = QGeoCoordinate(-35.364, 149.164); // 149.164e7 is 1491639999.99... in binary
        QFuture<bool> result = upload(items);
        EXPECT_TRUE(missions().isUploadingMission());
        run(500);
        ASSERT_TRUE(result.isFinished());
        EXPECT_TRUE(result.result());
        EXPECT_FALSE(missions().isUploadingMission());
        EXPECT_EQ(sent(mavlink::MissionCount::kId), 1);
        EXPECT_EQ(sent(mavlink::MissionItemInt::kId), 4);
        EXPECT_EQ(sent(mavlink::MissionItem::kId), 0);
        ASSERT_EQ(vehicle->mission().size(), 4u);
        for (size_t i = 0; i < items.size(); ++i) {
            // One unit of 1e-7 with a small margin, because the subtraction of two doubles near
            // 149 is itself slightly inexact.
            expectSameItem(vehicle->mission()[i], items[i], 1.01e-7);
            EXPECT_TRUE(vehicle->mission()[i].wireE7);
        }
        EXPECT_EQ(vehicle->mission()[1].longitudeE7, 1491652301);
        EXPECT_EQ(vehicle->mission()[1].latitudeE7, -353632621);
        // Cutting instead of rounding would give 1491639999 here.
        EXPECT_EQ(vehicle->mission()[2].longitudeE7, 1491640000);
        EXPECT_EQ(vehicle->mission()[2].latitudeE7, -353640000);
    }
}

TEST_F(MissionTransfer, FramesAndAltitudesSurviveDownloadAndUploadAgain) {
    // Home above sea level (0), waypoints above home (3) and above terrain (10): the altitude
    // references come back as they went out, also item 0, whichever item message carried them.
    for (bool legacyItems : {false, true}) {
        SCOPED_TRACE(legacyItems ? "MISSION_ITEM" : "MISSION_ITEM_INT");
        data.clear();
        sim::Options options = quietVehicle();
        options.replyWithMissionItem = legacyItems;
        connect(options);
        std::vector<sim::MissionItem> mission = sim::sampleMission(4, -35.3632621, 149.1652301);
        mission[0].altitude = 584;   // home: 584 m above sea level
        mission[1].frame = 3;
        mission[1].altitude = 120;
        mission[2].frame = 10;
        mission[2].altitude = 60;
        mission[3].frame = 0;
        mission[3].altitude = 700;   // 700 m above sea level, not above home
        vehicle->setMission(mission);
        adapter->requestMissionList();
        run(1000);
        ASSERT_EQ(data.waypoints().size(), 4);
        const std::vector<Waypoint> downloaded = data.waypoints().items();
        // Two items share frame 0 but sit at both ends of the list, so treating only item 0 as a
        // sea-level altitude fails on item 3.
        const int wantFrames[] = {0, 3, 10, 0};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(downloaded[i].frame, wantFrames[i]) << i;
            EXPECT_EQ(downloaded[i].altitude, double(mission[i].altitude)) << i;
        }

        // Empties the vehicle first, so the items compared below can only have come from the
        // upload.
        vehicle->setMission({});
        QFuture<bool> result = upload(downloaded);
        run(500);
        ASSERT_TRUE(result.isFinished());
        ASSERT_TRUE(result.result());
        ASSERT_EQ(vehicle->mission().size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(vehicle->mission()[i].frame, wantFrames[i]);
            // Whole metres such as 584 fit a float exactly, so no tolerance is needed after the
            // round trip.
            EXPECT_EQ(vehicle->mission()[i].altitude, mission[i].altitude);
            EXPECT_EQ(vehicle->mission()[i].command, mission[i].command);
        }
    }
}

TEST_F(MissionTransfer, UploadFailures) {
    // setUp prepares the vehicle after it is connected, items is the length of the uploaded list,
    // and decidedWithinMs is the time after which the future must be finished.
    struct Case {
        const char *name;
        std::function<void(sim::Vehicle &)> setUp;
        int items;
        int64_t decidedWithinMs;
    };
    const std::vector<Case> cases = {
        {"error acknowledgement", [](sim::Vehicle &v) { v.faults().missionAckError = 1; }, 3, 500},
        {"request beyond the list", [](sim::Vehicle &) {}, 2, 500},
        {"empty buffer", [](sim::Vehicle &) {}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        connect();
        c.setUp(*vehicle);
        // A failed upload must not change how many items the vehicle holds.
        const auto previous = vehicle->mission();
        sentIds.clear();
        QFuture<bool> result = upload(plannedMission(c.items));
        // This case needs a message sent after the upload has begun, which setUp runs too early
        // for.
        if (std::string(c.name) == "request beyond the list") {
            mavlink::MissionRequestInt beyond; // arrives before the vehicle's own first request
            beyond.target_system = 255;
            // The list has two items, numbers 0 and 1, so there is nothing to answer with and the
            // upload fails.
            beyond.seq = 5;
            vehicle->send(beyond);
        }
        // For the empty list this is 0 ms: the future must be finished as soon as uploadMission
        // returns.
        run(c.decidedWithinMs);
        ASSERT_TRUE(result.isFinished());
        EXPECT_FALSE(result.result());
        EXPECT_FALSE(missions().isUploadingMission());
        EXPECT_EQ(vehicle->mission().size(), previous.size());
        if (c.items == 0)
            EXPECT_TRUE(sentIds.empty());
    }
}

TEST_F(MissionTransfer, SecondUploadWhileOneRunsIsRefused) {
    sim::FaultPlan faults;
    // Without answers the first upload stays open, so the second surely meets a running one.
    faults.silent = true;
    connect(quietVehicle(), faults);
    QFuture<bool> first = upload(plannedMission(3));
    // Refused at once with false, without touching the upload in progress.
    QFuture<bool> second = adapter->uploadMission();
    ASSERT_TRUE(second.isFinished());
    EXPECT_FALSE(second.result());
    EXPECT_FALSE(first.isFinished());
}

TEST_F(MissionTransfer, ListPreparedDuringADownloadStaysOutOfIt) {
    // Neither cut short nor mixed into the mission the download brings.
    connect();
    vehicle->setMission(sim::sampleMission(4, 22.5, 113.9));
    adapter->requestMissionList();
    // Stops in the middle of the transfer; the assertion below fails if the timing ever changes
    // enough for the download to be over.
    run(25); // the count and the first items are in
    ASSERT_TRUE(missions().isDownloadingMission());
    adapter->prepareMissionUpload(plannedMission(2));
    run(1000);
    // Four items are the vehicle's mission; the prepared list has only two.
    ASSERT_EQ(data.waypoints().size(), 4);
    EXPECT_EQ(data.waypointCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(data.waypoints().at(i).seq, i);
        EXPECT_NEAR(data.waypoints().at(i).position.latitude(), vehicle->mission()[size_t(i)].latitude, 1e-7);
    }
}

TEST_F(MissionTransfer, UploadSendsTheListItWasStartedWith) {
    // Whatever comes meanwhile: the vehicle announcing a mission of its own (a download starts),
    // the next list being prepared.
    connect();
    vehicle->setMission(sim::sampleMission(4, 22.5, 113.9));
    const auto planned = plannedMission(3);
    QFuture<bool> result = upload(planned);
    mavlink::MissionCount announced;
    // A count from the vehicle starts a download in the middle of the upload.
    announced.target_system = 255;
    announced.count = 4;
    vehicle->send(announced);
    run(15);
    ASSERT_TRUE(missions().isUploadingMission());
    // Differs from the first list in length, 5 against 3, and in altitude, 130 against 30 for item
    // 0, so any mixing is visible.
    std::vector<Waypoint> next = plannedMission(5);
    for (Waypoint &w : next)
        w.altitude += 100;
    adapter->prepareMissionUpload(next);
    run(1000);
    ASSERT_TRUE(result.isFinished());
    EXPECT_TRUE(result.result());
    ASSERT_EQ(vehicle->mission().size(), planned.size());
    for (size_t i = 0; i < planned.size(); ++i)
        expectSameItem(vehicle->mission()[i], planned[i], 1.01e-7);
}

TEST_F(MissionTransfer, SilentVehicleEndsTheUploadAfter35s) {
    sim::FaultPlan faults;
    faults.silent = true;
    connect(quietVehicle(), faults);
    QFuture<bool> result = upload(plannedMission(3));
    // One millisecond short of the limit. The last repeat of the count goes out at 5 * 1.5 = 7.5
    // s, so the upload waits on silently for the remaining 27.5 s.
    run(34'999);
    EXPECT_FALSE(result.isFinished());
    // The count went out once and again after each 1.5 s of silence, 5 times.
    EXPECT_EQ(sent(mavlink::MissionCount::kId), 1 + MavlinkMissionProtocol::kMaxRetries);
    run(1);
    ASSERT_TRUE(result.isFinished());
    EXPECT_FALSE(result.result());
    EXPECT_FALSE(missions().isUploadingMission());
}

TEST_F(MissionTransfer, FirstUploadsTimerDoesNotCutTheSecond) {
    sim::FaultPlan faults;
    faults.silent = true;
    connect(quietVehicle(), faults);
    const auto items = plannedMission(3);
    QFuture<bool> first = upload(items);
    // Silence up to 7 s uses up four of the five repeats, at 1.5, 3, 4.5 and 6 s, and leaves the
    // one at 7.5 s to succeed.
    run(7'000);
    vehicle->faults().silent = false; // answers the count sent again at 7.5 s
    run(1'000);
    ASSERT_TRUE(first.isFinished());
    EXPECT_TRUE(first.result());

    vehicle->faults().silent = true;
    const int64_t secondStart = time.clock.nowMs();
    QFuture<bool> second = upload(items);
    // The second upload starts at 8 s, so this reaches 35.1 s on the clock. A timer left over from
    // the first would have fired at 35 s, while the second is only 27.1 s old.
    run(35'000 - 8'000 + 100); // past the first upload's limit
    EXPECT_FALSE(second.isFinished());
    EXPECT_TRUE(missions().isUploadingMission());
    // Runs the rest of the second upload's own 35 s, which end at 43 s.
    run(secondStart + 35'000 - time.clock.nowMs());
    ASSERT_TRUE(second.isFinished());
    EXPECT_FALSE(second.result());
}

TEST_F(MissionTransfer, LostAcknowledgementIsRecoveredBySendingTheLastItemAgain) {
    connect();
    const auto items = plannedMission(3);
    QFuture<bool> result = upload(items);
    run(32); // count, three requests and items; the ACK is now on its way
    // With 1 every message from the vehicle is lost, and with 0 none is, so exactly the
    // acknowledgement on its way disappears.
    vehicle->faults().dropEveryNthDown = 1;
    run(100);
    vehicle->faults().dropEveryNthDown = 0;
    EXPECT_FALSE(result.isFinished());
    // After 1.5 s without an answer the last item is sent again, and the vehicle acknowledges it
    // once more.
    run(1500);
    ASSERT_TRUE(result.isFinished());
    EXPECT_TRUE(result.result());
    EXPECT_EQ(sent(mavlink::MissionItemInt::kId), 4); // the last one twice
}

} // namespace
