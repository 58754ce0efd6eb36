// Mission transfer against the simulated vehicle: download as MISSION_ITEM_INT and as
// MISSION_ITEM, an empty mission, lost items, bad coordinates both ways, uploads answered both
// ways, refusals with their reasons, frames that cannot be sent and the 35 s limit.

#include "sim_fixture.h"

#include "pages/mission/controllers/mission_geometry.h"
#include "services/telemetry/protocol/protocol_adapter.h"
#include "translations/app_translations.h"

#include <QSet>

#include <cmath>
#include <limits>
#include <stdexcept>

using namespace simtest;

namespace {

// Builds items numbered 0 to count - 1, so an item's index equals its seq, and count 0 gives an
// empty list. Fields vary with seq to expose swapped items: item 3 gets command 19, param1 0 and
// altitude 33, item 2 gets command 16, param1 2 and altitude 32.
std::vector<Waypoint> plannedMission(int count) {
    std::vector<Waypoint> out;
    for (int seq = 0; seq < count; ++seq) {
        Waypoint w;
        w.seq = seq;
        // The steps have eight decimals, so most positions are no whole multiple of 1e-7 degrees
        // and the upload has to round them. This is why the position checks need a tolerance.
        w.position = QGeoCoordinate(-35.3632621 + seq * 0.00123457, 149.1652374 - seq * 0.00098765);
        w.altitude = 30 + seq;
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
    // Adds the item number to failures below, which would otherwise not tell which item of the
    // loop differed.
    SCOPED_TRACE(want.seq);
    EXPECT_EQ(got.seq, want.seq);
    EXPECT_NEAR(got.latitude, want.position.latitude(), tolerance);
    EXPECT_NEAR(got.longitude, want.position.longitude(), tolerance);
    // The wire carries altitude and parameters as 32-bit floats, so the wanted doubles are
    // narrowed before they are compared.
    EXPECT_FLOAT_EQ(got.altitude, float(want.altitude));
    EXPECT_EQ(got.command, want.command);
    EXPECT_FLOAT_EQ(got.param1, float(want.param1));
    EXPECT_FLOAT_EQ(got.param2, float(want.param2));
    EXPECT_EQ(got.frame, want.frame);
    EXPECT_EQ(got.autocontinue, 1);
}

// Runs mission transfers between the adapter and the simulated vehicle. A transfer advances only
// while a test calls run(), so the tests can stop it at a chosen millisecond, change the vehicle's
// faults and go on.
class MissionTransfer : public SimFixture {
protected:
    // The list must be prepared first because uploadMission() takes no argument and works from the
    // prepared one. The future is usually still open on return; a refused upload is already
    // finished.
    QFuture<bool> upload(const std::vector<Waypoint> &items) {
        adapter->prepareMissionUpload(items);
        return adapter->uploadMission();
    }
};

TEST_F(MissionTransfer, DownloadAsItemIntAndAsItem) {
    for (bool legacyItems : {false, true}) {
        SCOPED_TRACE(legacyItems ? "MISSION_ITEM" : "MISSION_ITEM_INT");
        // Removes the mission left by the first round, so the second cannot pass on old data.
        writer.clear();
        sim::Options options = quietVehicle();
        options.replyWithMissionItem = legacyItems;
        connect(options);
        vehicle->setMission(sim::sampleMission(5, 22.5428, 113.9589));
        // The current item is announced while no items are known yet. The adapter has to remember
        // number 2 and mark the item once the list has arrived.
        mavlink::MissionCurrent current;
        current.seq = 2;
        vehicle->send(current); // before the download: marks item 2 as current
        run(10);

        adapter->requestMissionList();
        run(1000);
        ASSERT_EQ(data.waypoints().size(), 5);
        EXPECT_EQ(data.waypointCount(), 5);
        // Near longitude 114 neighbouring floats lie about 7.6e-6 degrees apart, so a float can be
        // off by up to 3.8e-6. An integer in units of 1e-7 is closer than one unit.
        const double tolerance = legacyItems ? 1e-5 : 1e-7; // degrees as float vs. times 10^7
        for (int i = 0; i < 5; ++i) {
            const Waypoint &w = data.waypoints().at(i);
            const sim::MissionItem &want = vehicle->mission()[size_t(i)];
            EXPECT_EQ(w.seq, i);
            EXPECT_NEAR(w.position.latitude(), want.latitude, tolerance);
            EXPECT_NEAR(w.position.longitude(), want.longitude, tolerance);
            // Exact equality holds because widening a float to a double loses nothing.
            EXPECT_EQ(w.altitude, double(want.altitude));
            EXPECT_EQ(w.command, want.command);
            EXPECT_EQ(w.param2, double(want.param2));
            EXPECT_EQ(w.current, i == 2);
            EXPECT_TRUE(w.autocontinue);
        }
        // Every request was a MISSION_REQUEST_INT, one per item; one acknowledgement at the end.
        EXPECT_EQ(sent(mavlink::MissionRequestInt::kId), 5);
        EXPECT_EQ(sent(mavlink::MissionRequest::kId), 0);
        EXPECT_EQ(vehicle->stats().missionAcksReceived, 1);
        EXPECT_FALSE(missions().isDownloadingMission());
        // The request counts above are for one round, so the record must be empty before the next.
        sentIds.clear();
    }
}

TEST_F(MissionTransfer, LostItemIsAskedForAgainAfter1500Ms) {
    sim::FaultPlan faults;
    // The first two sends of item 2 are dropped; the third gets through.
    faults.dropMissionItemFirstSends.insert(2, 2);
    connect(quietVehicle(), faults);
    vehicle->setMission(sim::sampleMission(4, 22.5, 113.9));
    adapter->requestMissionList();
    run(40); // count, items 0 and 1; item 2 lost
    EXPECT_EQ(sent(mavlink::MissionRequestInt::kId), 3);
    // With 10 ms for a round trip, item 2 is first asked for at 30 ms and again at 1530 and 3030
    // ms. The two long runs end at 1540 and 3040 ms, just after those asks.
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
    // A copy, so it still holds the first mission whatever the second download does to the record.
    const std::vector<Waypoint> before = data.waypoints().items();

    vehicle->setMission(sim::sampleMission(6, 10.0, 20.0));
    // Far more losses than there are retries, so item 4 cannot arrive before the download gives
    // up.
    vehicle->faults().dropMissionItemFirstSends.insert(4, 1000);
    sentIds.clear();
    adapter->requestMissionList();
    run(60); // item 4 asked for 50 ms after the list request
    EXPECT_EQ(sent(mavlink::MissionRequestInt::kId), 5);
    // Item 4 is first asked for at 50 ms, and six waits of 1500 ms end at 9050 ms. The test stands
    // at 60 ms, so this run stops at 9049 ms, one millisecond before the end.
    run(6 * 1500 - 10 - 1); // asked again 5 times, 1.5 s apart
    EXPECT_TRUE(missions().isDownloadingMission());
    EXPECT_EQ(sent(mavlink::MissionRequestInt::kId), 5 + 5);
    run(1); // 1.5 s after the last ask: given up
    EXPECT_FALSE(missions().isDownloadingMission());
    EXPECT_TRUE(logged(logs, QStringLiteral("航点下载中断: 航点 4")));
    // Received items must be held apart until the download is complete. Items 0 to 3 of the new
    // mission did arrive, yet the record may not show them.
    EXPECT_EQ(data.waypoints().items(), before);
    EXPECT_EQ(data.waypointCount(), 3);
    EXPECT_EQ(vehicle->stats().missionAcksReceived, 1); // only the first download's
    const int quietFrom = int(sentIds.size());
    // Spans 13 retry intervals, so a retry timer left running would show up as extra frames.
    run(20'000);
    EXPECT_EQ(int(sentIds.size()), quietFrom);
}

TEST_F(MissionTransfer, CountZeroCompletesAtOnceWithAnEmptyMission) {
    connect(); // the simulated vehicle has no mission: it answers with MISSION_COUNT 0
    // Gives the record two items to lose; starting from an empty one, the empty result would prove
    // nothing.
    writer.updateWaypoints(plannedMission(2), 2);
    int replaced = 0;
    // Qualified because plain connect() in these tests is the fixture's own. Attached after the
    // update above, so that change is not counted.
    QObject::connect(&data, &TelemetryData::waypointsChanged, [&] { ++replaced; });
    adapter->requestMissionList();
    run(20);
    EXPECT_FALSE(missions().isDownloadingMission());
    EXPECT_EQ(replaced, 1);
    EXPECT_TRUE(data.waypoints().isEmpty());
    EXPECT_EQ(data.waypointCount(), 0);
    EXPECT_EQ(sent(mavlink::MissionRequestInt::kId), 0);
    // An empty mission is acknowledged too, although no item was requested.
    EXPECT_EQ(vehicle->stats().missionAcksReceived, 1);
    EXPECT_TRUE(logged(logs, QStringLiteral("飞控上没有航点任务")));
    const int quietFrom = int(sentIds.size());
    run(20'000); // nothing asked again
    EXPECT_EQ(int(sentIds.size()), quietFrom);
}

TEST_F(MissionTransfer, BadCoordinatesOnDownloadAreKeptMarkedAndLeftOutOfDistances) {
    // A NaN latitude can only come as MISSION_ITEM (float degrees); latitude 91 either way.
    for (bool legacyItems : {false, true}) {
        SCOPED_TRACE(legacyItems ? "MISSION_ITEM" : "MISSION_ITEM_INT");
        writer.clear();
        logs.records.clear();
        sim::Options options = quietVehicle();
        options.replyWithMissionItem = legacyItems;
        connect(options);
        std::vector<sim::MissionItem> mission = sim::sampleMission(5, -35.36, 149.16);
        // The integer message has no value for NaN, so in that round item 2 keeps a good latitude
        // and only item 3 is bad.
        mission[2].latitude = legacyItems ? std::numeric_limits<double>::quiet_NaN() : -35.36;
        mission[3].latitude = 91;
        vehicle->setMission(mission);
        adapter->requestMissionList();
        run(1000);
        ASSERT_EQ(data.waypoints().size(), 5); // kept, none dropped
        const std::vector<Waypoint> &got = data.waypoints().items();
        EXPECT_EQ(got[2].hasBadPosition(), legacyItems);
        EXPECT_TRUE(got[3].hasBadPosition());
        // Both messages can carry 91: a float holds it exactly, and 910000000 fits in 32 bits. The
        // value must reach the record unchanged, so that the user can see what is wrong.
        EXPECT_NEAR(got[3].position.latitude(), 91, 1e-6); // as the vehicle sent it, not NaN
        EXPECT_FALSE(got[1].hasBadPosition());
        // Looks for the round's first bad item: number 2 when NaN was sent, otherwise number 3.
        EXPECT_TRUE(
            logged(logs, legacyItems ? QStringLiteral("航点位置无效: 2 (nan") : QStringLiteral("航点位置无效: 3 (91")))
            << logs.records.join('\n').toStdString();
        // Distances run through the good items only.
        std::vector<Waypoint> good;
        // Picks the good items by number and not by hasBadPosition(), so the expected distance
        // does not rest on the function being tested.
        for (const Waypoint &w : got)
            if (w.seq != 3 && !(legacyItems && w.seq == 2))
                good.push_back(w);
        const double total = mission_geometry::totalDistance(got);
        EXPECT_TRUE(std::isfinite(total));
        EXPECT_DOUBLE_EQ(total, mission_geometry::totalDistance(good));
        // A leg to latitude 91 would add thousands of kilometres, which this bound catches even if
        // both sums contained it.
        EXPECT_LT(total, 2000);
        EXPECT_EQ(vehicle->stats().missionAcksReceived, 1);
    }
}

TEST_F(MissionTransfer, BadItemIsRefusedBeforeAnythingIsSent) {
    // The messages are compared word for word, so the language must be fixed. The setting belongs
    // to a shared instance and outlasts this test.
    AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
    struct Case {
        const char *name;
        int seq;
        std::function<void(Waypoint &)> spoil;
        const char *message;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"NaN latitude", 2, [nan](Waypoint &w) { w.position.setLatitude(nan); },
         "Mission not sent: item 2 has an invalid Latitude (nan)"},
        {"latitude 91", 3, [](Waypoint &w) { w.position.setLatitude(91); },
         "Mission not sent: item 3 has an invalid Latitude (91)"},
        {"longitude -181", 1, [](Waypoint &w) { w.position.setLongitude(-181); },
         "Mission not sent: item 1 has an invalid Longitude (-181)"},
        {"DO_JUMP with an infinite x", 2,
         [](Waypoint &w) {
             // For command 177 the latitude field does not hold a place, so the message must call
             // it x (param5) and not Latitude. The value is checked all the same.
             w.command = 177;
             w.position.setLatitude(std::numeric_limits<double>::infinity());
         },
         "Mission not sent: item 2 has an invalid x (param5) (inf)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        connect();
        sentIds.clear();
        std::vector<Waypoint> items = plannedMission(4);
        c.spoil(items[size_t(c.seq)]);
        QFuture<bool> result = upload(items);
        // No time has been run since the upload started, so the refusal must come from the call
        // itself.
        ASSERT_TRUE(result.isFinished()); // at once, not after 35 s
        EXPECT_TRUE(sentIds.empty());
        EXPECT_FALSE(missions().isUploadingMission());
        try {
            (void)result.result();
            // Reached only if result() returns without throwing; the catch below would otherwise
            // be skipped and the case would pass unnoticed.
            ADD_FAILURE() << "no refusal";
        } catch (const MissionTransferError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
        // Goes past the 35 s limit to show that no retry or timer was started for the refused
        // list.
        run(40'000);
        EXPECT_TRUE(sentIds.empty());
        EXPECT_TRUE(vehicle->mission().empty());
    }
}

TEST_F(MissionTransfer, FrameThatCannotBeSentEndsTheUploadAtOnceAndIsLogged) {
    connect();
    int itemsTried = 0;
    // Takes the place of the direct path to the vehicle, so it must pass on each frame it lets
    // through. Otherwise the vehicle would not answer the count and no item would be requested.
    intercept = [&](const QByteArray &frame) {
        mavlink::Parser p;
        bool isItem = false;
        p.parse(std::span(reinterpret_cast<const uint8_t *>(frame.constData()), size_t(frame.size())),
                [&](const mavlink::Frame &f) { isItem = f.messageId == mavlink::MissionItemInt::kId; });
        // The id is tested first, so only item frames are counted. Item 0 passes as number one;
        // item 1 is number two and throws, as would a repeat, which would raise the count to
        // three.
        if (isItem && ++itemsTried >= 2)
            throw std::runtime_error("link write failed");
        toVehicle(frame);
    };
    QFuture<bool> result = upload(plannedMission(3));
    // Much shorter than the 1.5 s retry interval and the 35 s limit, so neither can be what ends
    // this upload.
    run(100);
    ASSERT_TRUE(result.isFinished());
    EXPECT_EQ(itemsTried, 2); // item 1 failed once; not sent again and again
    EXPECT_FALSE(missions().isUploadingMission());
    EXPECT_THROW((void)result.result(), MissionTransferError);
    EXPECT_TRUE(logged(logs, QStringLiteral("link write failed")));
}

TEST_F(MissionTransfer, EveryAcknowledgementResultIsShownInWords) {
    // Every MAV_MISSION_RESULT but ACCEPTED, and a number the dialect does not have.
    const std::vector<std::pair<int, const char *>> results = {{1, "MAV_MISSION_ERROR"},
                                                               {2, "MAV_MISSION_UNSUPPORTED_FRAME"},
                                                               {3, "MAV_MISSION_UNSUPPORTED"},
                                                               {4, "MAV_MISSION_NO_SPACE"},
                                                               {5, "MAV_MISSION_INVALID"},
                                                               {6, "MAV_MISSION_INVALID_PARAM1"},
                                                               {7, "MAV_MISSION_INVALID_PARAM2"},
                                                               {8, "MAV_MISSION_INVALID_PARAM3"},
                                                               {9, "MAV_MISSION_INVALID_PARAM4"},
                                                               {10, "MAV_MISSION_INVALID_PARAM5_X"},
                                                               {11, "MAV_MISSION_INVALID_PARAM6_Y"},
                                                               {12, "MAV_MISSION_INVALID_PARAM7"},
                                                               {13, "MAV_MISSION_INVALID_SEQUENCE"},
                                                               {14, "MAV_MISSION_DENIED"},
                                                               {15, "MAV_MISSION_OPERATION_CANCELLED"},
                                                               {200, "200"}};
    for (const char *locale : {"en_US", "zh_CN"}) {
        AppTranslations::instance().setLocaleName(QString::fromLatin1(locale));
        QSet<QString> reasons;
        for (const auto &[type, name] : results) {
            SCOPED_TRACE(std::string(locale) + " " + name);
            connect();
            vehicle->faults().missionAckError = type;
            QFuture<bool> result = upload(plannedMission(3));
            run(500);
            ASSERT_TRUE(result.isFinished());
            // Stays empty if nothing is thrown, and then the check for the result's name fails.
            QString text;
            try {
                (void)result.result();
            } catch (const MissionTransferError &e) {
                text = e.message();
            }
            // Only the text before the first '@' of the template is fixed. Taking it from the
            // translations lets the same check serve both languages.
            const QString prefix = AppTranslations::tr(QStringLiteral("mission.upload.refused")).section('@', 0, 0);
            EXPECT_TRUE(text.startsWith(prefix)) << text.toStdString();
            EXPECT_TRUE(text.contains(QString::fromLatin1(name))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("mission.result"))) << text.toStdString(); // a missing text
            reasons.insert(text);
        }
        EXPECT_EQ(reasons.size(), int(results.size())); // each its own words
    }
    // The loop ends with zh_CN set, and the sentence below is compared in English.
    AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
    connect();
    vehicle->faults().missionAckError = 4;
    QFuture<bool> noSpace = upload(plannedMission(3));
    run(500);
    try {
        (void)noSpace.result();
        ADD_FAILURE() << "no refusal";
    } catch (const MissionTransferError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("The vehicle refused the mission: the mission has more items than the "
                                              "vehicle can store (MAV_MISSION_NO_SPACE)"));
    }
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
        auto items = plannedMission(4);
        items[1].position = QGeoCoordinate(-35.3632621, 149.1652301);
        items[2].position = QGeoCoordinate(-35.364, 149.164); // 149.164e7 is 1491639999.99... in binary
        QFuture<bool> result = upload(items);
        EXPECT_TRUE(missions().isUploadingMission());
        run(500);
        ASSERT_TRUE(result.isFinished());
        EXPECT_TRUE(result.result());
        EXPECT_FALSE(missions().isUploadingMission());
        // Exactly one count means that the upload went through without a retry.
        EXPECT_EQ(sent(mavlink::MissionCount::kId), 1);
        EXPECT_EQ(sent(mavlink::MissionItemInt::kId), 4);
        EXPECT_EQ(sent(mavlink::MissionItem::kId), 0);
        ASSERT_EQ(vehicle->mission().size(), 4u);
        for (size_t i = 0; i < items.size(); ++i) {
            // One unit of 1e-7 degrees plus a little room for the error of subtracting doubles.
            expectSameItem(vehicle->mission()[i], items[i], 1.01e-7);
            EXPECT_TRUE(vehicle->mission()[i].wireE7);
        }
        // Compared as integers because the tolerance above is too wide to tell rounding from
        // cutting: 1491639999 is one unit off and would pass there, but fails here.
        EXPECT_EQ(vehicle->mission()[1].longitudeE7, 1491652301);
        EXPECT_EQ(vehicle->mission()[1].latitudeE7, -353632621);
        EXPECT_EQ(vehicle->mission()[2].longitudeE7, 1491640000);
        EXPECT_EQ(vehicle->mission()[2].latitudeE7, -353640000);
    }
}

TEST_F(MissionTransfer, FramesAndAltitudesSurviveDownloadAndUploadAgain) {
    // Home above sea level (0), waypoints above home (3) and above terrain (10): the altitude
    // references come back as they went out, also item 0, whichever item message carried them.
    for (bool legacyItems : {false, true}) {
        SCOPED_TRACE(legacyItems ? "MISSION_ITEM" : "MISSION_ITEM_INT");
        writer.clear();
        sim::Options options = quietVehicle();
        options.replyWithMissionItem = legacyItems;
        connect(options);
        std::vector<sim::MissionItem> mission = sim::sampleMission(4, -35.3632621, 149.1652301);
        mission[0].altitude = 584; // home: 584 m above sea level
        mission[1].frame = 3;
        mission[1].altitude = 120;
        mission[2].frame = 10;
        // Different altitudes for the items make a mixed-up pair visible. They are whole numbers,
        // which a float holds exactly, so both directions can be compared without tolerance.
        mission[2].altitude = 60;
        mission[3].frame = 0;
        mission[3].altitude = 700; // 700 m above sea level, not above home
        vehicle->setMission(mission);
        adapter->requestMissionList();
        run(1000);
        ASSERT_EQ(data.waypoints().size(), 4);
        const std::vector<Waypoint> downloaded = data.waypoints().items();
        const int wantFrames[] = {0, 3, 10, 0};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(downloaded[i].frame, wantFrames[i]) << i;
            EXPECT_EQ(downloaded[i].altitude, double(mission[i].altitude)) << i;
        }

        // Empties the vehicle, so the items checked below can only have come from the upload.
        vehicle->setMission({});
        QFuture<bool> result = upload(downloaded);
        run(500);
        ASSERT_TRUE(result.isFinished());
        ASSERT_TRUE(result.result());
        ASSERT_EQ(vehicle->mission().size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(vehicle->mission()[i].frame, wantFrames[i]);
            EXPECT_EQ(vehicle->mission()[i].altitude, mission[i].altitude);
            EXPECT_EQ(vehicle->mission()[i].command, mission[i].command);
        }
    }
}

TEST_F(MissionTransfer, UploadFailures) {
    struct Case {
        const char *name;
        std::function<void(sim::Vehicle &)> setUp;
        int items;
        // Simulated time by which the result must be known. Zero means that the upload call itself
        // must settle it.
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
        const auto previous = vehicle->mission();
        sentIds.clear();
        QFuture<bool> result = upload(plannedMission(c.items));
        // This frame cannot go into setUp, which runs before the upload starts; the request has to
        // arrive while the upload is running.
        if (std::string(c.name) == "request beyond the list") {
            mavlink::MissionRequestInt beyond; // arrives before the vehicle's own first request
            beyond.target_system = 255;
            // The list has only items 0 and 1, so there is nothing to answer with and the upload
            // must end.
            beyond.seq = 5;
            vehicle->send(beyond);
        }
        run(c.decidedWithinMs);
        ASSERT_TRUE(result.isFinished());
        // The item count tells the cases apart. A refusal by the vehicle is thrown with its
        // reason, while the other two simply finish with false.
        if (c.items == 3) // the vehicle's refusal comes with its reason
            EXPECT_THROW((void)result.result(), MissionTransferError);
        else
            EXPECT_FALSE(result.result());
        EXPECT_FALSE(missions().isUploadingMission());
        EXPECT_EQ(vehicle->mission().size(), previous.size());
        // With nothing to send, not even a count may go out: MISSION_COUNT 0 would tell the
        // vehicle to replace its mission with an empty one.
        if (c.items == 0)
            EXPECT_TRUE(sentIds.empty());
    }
}

TEST_F(MissionTransfer, SecondUploadWhileOneRunsIsRefused) {
    sim::FaultPlan faults;
    // A silent vehicle keeps the first upload open, so the second call meets a running one.
    faults.silent = true;
    connect(quietVehicle(), faults);
    QFuture<bool> first = upload(plannedMission(3));
    QFuture<bool> second = adapter->uploadMission();
    ASSERT_TRUE(second.isFinished());
    EXPECT_FALSE(second.result());
    // The refusal must leave the first upload running, not finish it as well.
    EXPECT_FALSE(first.isFinished());
}

TEST_F(MissionTransfer, ListPreparedDuringADownloadStaysOutOfIt) {
    // Neither cut short nor mixed into the mission the download brings.
    connect();
    vehicle->setMission(sim::sampleMission(4, 22.5, 113.9));
    adapter->requestMissionList();
    run(25); // the count and the first items are in
    ASSERT_TRUE(missions().isDownloadingMission());
    // Only stores the list for a later upload. The download in progress must keep its own items
    // and go on to the end.
    adapter->prepareMissionUpload(plannedMission(2));
    run(1000);
    ASSERT_EQ(data.waypoints().size(), 4);
    EXPECT_EQ(data.waypointCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(data.waypoints().at(i).seq, i);
        // The planned items lie near latitude -35 and the vehicle's near 22, so a planned item
        // that slipped in would be off by tens of degrees.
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
    // Looks like the answer to a list request, so it starts a download of four items while the
    // upload of three is still in progress.
    mavlink::MissionCount announced;
    announced.target_system = 255;
    announced.count = 4;
    vehicle->send(announced);
    run(15);
    ASSERT_TRUE(missions().isUploadingMission());
    // The first three items of this list equal the planned ones. The altitudes are raised by 100 m
    // so that an item taken from the wrong list fails the comparison.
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
    // Stops one millisecond before the limit. The last retry goes out at 7.5 s, and from then on
    // the upload only waits: unlike a download, it does not end when its retries are used up.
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
    run(7'000);
    vehicle->faults().silent = false; // answers the count sent again at 7.5 s
    // Ends at 8 s, which leaves half a second after the last retry for the whole transfer.
    run(1'000);
    ASSERT_TRUE(first.isFinished());
    EXPECT_TRUE(first.result());

    // Silent again, so only a time limit can end the second upload.
    vehicle->faults().silent = true;
    const int64_t secondStart = time.clock.nowMs();
    QFuture<bool> second = upload(items);
    // The second upload starts 8 s after the first, so this run ends 35.1 s after the first start
    // but only 27.1 s after the second. A timer left from the first would have fired by now.
    run(35'000 - 8'000 + 100); // past the first upload's limit
    EXPECT_FALSE(second.isFinished());
    EXPECT_TRUE(missions().isUploadingMission());
    // Runs the remaining 7.9 s, up to exactly 35 s after the second start.
    run(secondStart + 35'000 - time.clock.nowMs());
    ASSERT_TRUE(second.isFinished());
    EXPECT_FALSE(second.result());
}

TEST_F(MissionTransfer, LostAcknowledgementIsRecoveredBySendingTheLastItemAgain) {
    connect();
    const auto items = plannedMission(3);
    QFuture<bool> result = upload(items);
    run(32); // count, three requests and items; the ACK is now on its way
    // With 1 each frame from the vehicle is lost, with 0 none. The 100 ms in between cover the
    // arrival of the acknowledgement.
    vehicle->faults().dropEveryNthDown = 1;
    run(100);
    vehicle->faults().dropEveryNthDown = 0;
    EXPECT_FALSE(result.isFinished());
    // The last item went out about 30 ms after the start, so its 1.5 s wait ends within this run.
    // The vehicle acknowledges the repeated item, and that completes the upload.
    run(1500);
    ASSERT_TRUE(result.isFinished());
    EXPECT_TRUE(result.result());
    EXPECT_EQ(sent(mavlink::MissionItemInt::kId), 4); // the last one twice
}

} // namespace
