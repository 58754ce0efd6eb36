#include "models/telemetry_data.h"
#include "services/database/database_service.h"
#include "services/flight_record/flight_record_service.h"
#include "states/connection_state.h"
#include "support/future_wait.h"
#include "support/qt_printers.h"

#include <reactive/scheduler.h>

#include <GeographicLib/Geodesic.hpp>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

double geodesic(const QGeoCoordinate &a, const QGeoCoordinate &b) {
    double s12 = 0;
    GeographicLib::Geodesic::WGS84().Inverse(a.latitude(), a.longitude(), b.latitude(), b.longitude(), s12);
    return s12;
}

// A recorder on a fresh database in a temporary folder, a link flag and a telemetry record the
// test drives by hand, and a manual clock.
class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        db = std::make_unique<DatabaseService>(dir.filePath(QStringLiteral("databases/flight_records.db")));
        startService();
    }
    void TearDown() override {
        recorder.reset();
        db.reset();
    }
    // A new recorder as at a start of the program; waits for its clean-up.
    void startService() {
        recorder.reset();
        recorder = std::make_unique<FlightRecordService>(link, data, *db);
        recorder->onStart();
        settle(recorder->startupCleanup());
    }
    void linkUp() {
        link.setIsConnected(true);
        waitForDatabase();
        ASSERT_TRUE(recorder->isRecording());
    }
    void linkDown() {
        link.setIsConnected(false);
        waitForDatabase();
    }
    // Lets every write asked for so far run and its continuation land.
    void waitForDatabase() {
        for (int i = 0; i < 3; ++i) {
            db->waitForIdle();
            QCoreApplication::processEvents();
        }
    }
    void sample(double lat, double lon, int satellites = 10) {
        data.setSatelliteCount(satellites);
        data.setPosition(QGeoCoordinate(lat, lon));
    }
    FlightRecord stored(const QString &id) {
        const auto r = settle(recorder->loadFullRecord(id)).result();
        EXPECT_TRUE(r.has_value()) << id.toStdString();
        return r.value_or(FlightRecord{});
    }
    int storedPointCount(const QString &id) {
        waitForDatabase();
        return static_cast<int>(stored(id).dataPoints.size());
    }
    void advance(int64_t ms) { clock.clock.advance(ms); }

    sv::ScopedManualClock clock;
    QTemporaryDir dir;
    std::unique_ptr<DatabaseService> db;
    ConnectionState link;
    TelemetryData data;
    std::unique_ptr<FlightRecordService> recorder;
};

TEST_F(RecorderTest, RefusedSamplesLeaveNoPointAndNoTraceInTheStatistics) {
    linkUp();
    const QString id = recorder->activeFlight()->id;
    sample(47.0, 8.0, 4);
    ASSERT_EQ(storedPointCount(id), 1);
    const ActiveFlightMeta before = *recorder->activeFlight();

    struct Case {
        const char *what;
        double lat, lon;
        int satellites;
    };
    const Case refused[] = {
        {"(0, 0)", 0.0, 0.0, 12},
        {"latitude 91", 91.0, 8.0, 12},
        {"longitude -181", 47.0, -181.0, 12},
        {"3 satellites", 47.001, 8.001, 3},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.what);
        // Values a refused sample must not leave behind.
        data.setGroundSpeed(500);
        data.setRelativeAltitude(900);
        advance(5'000);
        sample(c.lat, c.lon, c.satellites);
        EXPECT_EQ(storedPointCount(id), 1);
        const ActiveFlightMeta &now = *recorder->activeFlight();
        EXPECT_EQ(now.distance, before.distance);
        EXPECT_EQ(now.duration, before.duration);
        EXPECT_EQ(now.maxSpeed, before.maxSpeed);
        EXPECT_EQ(now.maxAltitude, before.maxAltitude);
        EXPECT_EQ(now.lastSampleTime, before.lastSampleTime);
        ASSERT_TRUE(now.lastPoint);
        EXPECT_EQ(now.lastPoint->position, QGeoCoordinate(47.0, 8.0));
    }
    EXPECT_EQ(storedPointCount(id), 1);

    // Four satellites are enough.
    sample(47.002, 8.002, 4);
    EXPECT_EQ(storedPointCount(id), 2);
    EXPECT_EQ(recorder->activeFlight()->maxSpeed, 500);
    EXPECT_EQ(recorder->activeFlight()->maxAltitude, 900);
    EXPECT_GT(recorder->activeFlight()->distance, 0);
}

TEST_F(RecorderTest, DistanceIsTheSumOfTheUnroundedLegsAndTheRecordHoldsEverySample) {
    linkUp();
    const QString id = recorder->activeFlight()->id;
    // A 10 Hz track of short legs, each some 1.4 m: rounding every leg would lose about 0.4 m
    // a sample.
    QList<QGeoCoordinate> track;
    for (int i = 0; i < 60; ++i)
        track << QGeoCoordinate(47.0 + i * 0.00001, 8.0 + (i % 3) * 0.000004);
    double expected = 0;
    double roundedLegs = 0;
    for (int i = 0; i < track.size(); ++i) {
        if (i > 0) {
            expected += geodesic(track[i - 1], track[i]);
            roundedLegs += std::round(geodesic(track[i - 1], track[i]));
        }
        data.setGroundSpeed(20 + i);
        data.setRelativeAltitude(100 - i);
        data.setAbsoluteAltitude(600 - i);
        sample(track[i].latitude(), track[i].longitude());
        advance(100);
    }
    ASSERT_GT(std::abs(expected - roundedLegs), 5.0) << "the track does not tell the two sums apart";
    EXPECT_NEAR(recorder->activeFlight()->distance, expected, 1e-6);
    EXPECT_EQ(recorder->activeFlight()->maxSpeed, 79);
    EXPECT_EQ(recorder->activeFlight()->maxAltitude, 100) << "the highest altitude above home";

    linkDown();
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_FALSE(recorder->activeFlight());
    // The ended flight heads the list, and the stored row agrees.
    ASSERT_EQ(recorder->records().size(), 1);
    EXPECT_EQ(recorder->records().at(0).id, id);
    EXPECT_NEAR(recorder->records().at(0).distance, expected, 1e-6);
    const FlightRecord r = stored(id);
    EXPECT_NEAR(r.distance, expected, 1e-6);
    EXPECT_EQ(r.duration, 5);
    ASSERT_EQ(r.dataPoints.size(), track.size());
    EXPECT_EQ(r.dataPoints.first().position, track.first());
    EXPECT_EQ(r.dataPoints.last().position, track.last());
    EXPECT_EQ(r.dataPoints.last().altitude, 541);
    EXPECT_EQ(r.dataPoints.last().relativeAltitude, 41);

    // Missing flights give none.
    EXPECT_FALSE(settle(recorder->loadFullRecord(QStringLiteral("no-such-flight"))).result().has_value());
}

TEST_F(RecorderTest, DurationIsWholeSecondsToTheLastAcceptedSample) {
    linkUp();
    const QString id = recorder->activeFlight()->id;
    advance(900);
    sample(47.0, 8.0);
    EXPECT_EQ(recorder->activeFlight()->duration, 0);
    advance(2'000); // 2.9 s after the start
    sample(47.0001, 8.0);
    EXPECT_EQ(recorder->activeFlight()->duration, 2);
    advance(30'000); // no sample: the duration stays at the last one
    linkDown();
    EXPECT_EQ(stored(id).duration, 2);
}

TEST_F(RecorderTest, ListPagesOfTwentyNewestFirst) {
    // No flights: nothing listed, nothing more to load.
    settle(recorder->loadFlightRecordsPage(0));
    EXPECT_TRUE(recorder->records().isEmpty());
    EXPECT_FALSE(recorder->hasMore());

    const QDateTime base = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    for (int n = 1; n <= 45; ++n) {
        const QString id = QStringLiteral("flight-%1").arg(n);
        const QDateTime start = base.addSecs(n * 60);
        db->createFlightRecord(id, start, start);
        db->updateFlightMetadata(id, start.addSecs(30), 30, 0, 0, 0);
    }
    struct Step {
        int listed;
        bool hasMore;
        int page;
    };
    const Step steps[] = {{20, true, 0}, {40, true, 1}, {45, false, 2}, {45, false, 2}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        settle(i == 0 ? recorder->loadFlightRecordsPage(0) : recorder->loadNextPage());
        EXPECT_EQ(recorder->records().size(), steps[i].listed);
        EXPECT_EQ(recorder->hasMore(), steps[i].hasMore);
        EXPECT_EQ(recorder->currentPage(), steps[i].page);
    }
    for (int i = 0; i < recorder->records().size(); ++i)
        ASSERT_EQ(recorder->records().at(i).id, QStringLiteral("flight-%1").arg(45 - i)) << "row " << i;

    // A page past the end changes nothing but hasMore; a reload starts again at page 0.
    settle(recorder->loadFlightRecordsPage(7));
    EXPECT_EQ(recorder->records().size(), 45);
    settle(recorder->reloadRecords());
    EXPECT_EQ(recorder->records().size(), 20);
    EXPECT_TRUE(recorder->hasMore());
    EXPECT_EQ(recorder->currentPage(), 0);

    // Deleting removes the row and its summary.
    settle(recorder->deleteFlightRecord(QStringLiteral("flight-45")));
    EXPECT_EQ(recorder->records().size(), 19);
    EXPECT_EQ(recorder->records().at(0).id, QStringLiteral("flight-44"));
    EXPECT_FALSE(settle(recorder->loadFullRecord(QStringLiteral("flight-45"))).result().has_value());
}

TEST_F(RecorderTest, AFlightWithoutSamplesIsRemovedAtTheNextStart) {
    linkUp();
    const QString empty = recorder->activeFlight()->id;
    linkDown();
    // It stays in the file with duration 0 and is listed.
    EXPECT_EQ(stored(empty).duration, 0);
    ASSERT_EQ(recorder->records().size(), 1);
    EXPECT_EQ(recorder->records().at(0).id, empty);

    // A flight whose samples span a second or more survives.
    linkUp();
    const QString kept = recorder->activeFlight()->id;
    sample(47.0, 8.0);
    advance(1'500);
    sample(47.001, 8.0);
    linkDown();

    startService();
    EXPECT_FALSE(settle(recorder->loadFullRecord(empty)).result().has_value());
    EXPECT_EQ(stored(kept).duration, 1);
    ASSERT_EQ(recorder->records().size(), 1);
    EXPECT_EQ(recorder->records().at(0).id, kept);
}

// A link that drops while the flight's row is still being created ends that flight; the next
// connection gets a flight of its own.
TEST_F(RecorderTest, LinkLostWhileStartingEndsTheFlight) {
    link.setIsConnected(true);
    const QString first = recorder->activeFlight()->id;
    EXPECT_FALSE(recorder->isRecording());
    link.setIsConnected(false);
    waitForDatabase();
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_FALSE(recorder->activeFlight());
    ASSERT_EQ(recorder->records().size(), 1);
    EXPECT_EQ(recorder->records().at(0).id, first);

    linkUp();
    EXPECT_NE(recorder->activeFlight()->id, first);
}

} // namespace
