/*
 * Drives FlightRecordService against a real database file and checks what it stores, lists and
 * tells the user. A test flips the link flag to start or end a flight and feeds telemetry through
 * the writer; the position update is what offers a sample to the recorder. Time moves only when
 * the manual clock is advanced, which fixes durations and sets off the retries after a failed
 * write. Database work runs in the background, so waitForDatabase() or settle() has to come
 * between an action and a check on what was stored.
 */
#include "models/telemetry_writer.h"
#include "services/database/database_service.h"
#include "services/flight_record/flight_record_service.h"
#include "states/connection_state.h"
#include "support/future_wait.h"
#include "support/qt_printers.h"
#include "support/ui_recorder.h"
#include "translations/app_translations.h"
#include "utils/ui_util.h"

#include <reactive/scheduler.h>

#include <GeographicLib/Geodesic.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Gives the ellipsoid distance in metres straight from GeographicLib, so the recorder's sum is
// compared with a figure that does not come from its own code. Inverse() writes it into s12.
double geodesic(const QGeoCoordinate &a, const QGeoCoordinate &b) {
    double s12 = 0;
    GeographicLib::Geodesic::WGS84().Inverse(a.latitude(), a.longitude(), b.latitude(), b.longitude(), s12);
    return s12;
}

// A recorder on a fresh database in a temporary folder, a link flag and a telemetry record the
// test drives by hand, and a manual clock.
class RecorderTest : public ::testing::Test {
protected:
    // The language is set first because tests compare whole messages. The database must exist
    // before startService(), which hands a reference to it to the recorder.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        AppTranslations::instance().setLocale(QLocale(QStringLiteral("en_US")));
        db = std::make_unique<DatabaseService>(dbPath());
        startService();
    }
    QString dbPath() const { return dir.filePath(QStringLiteral("databases/flight_records.db")); }
    void TearDown() override {
        // The recorder goes first because it works on the database by reference; the database then
        // closes its file before the temporary folder is removed.
        recorder.reset();
        db.reset();
    }
    // A new recorder as at a start of the program; waits for its clean-up.
    void startService() {
        // Without this the new recorder would be built while the old one still lives, and two of
        // them would follow the same link.
        recorder.reset();
        recorder = std::make_unique<FlightRecordService>(link, data, *db);
        recorder->onStart();
        settle(recorder->startupCleanup());
    }
    // Recording counts as started only once the database work for the new flight has come back,
    // hence the wait before the check.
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
        // One round is not enough when a continuation run by processEvents() asks for another
        // write; that write needs a round of its own.
        for (int i = 0; i < 3; ++i) {
            db->waitForIdle();
            QCoreApplication::processEvents();
        }
    }
    void sample(double lat, double lon, int satellites = 10) {
        // The satellite count has to be in place before the position, because the position update
        // triggers the sample and the recorder judges it by the values of that moment.
        writer.setSatelliteCount(satellites);
        writer.updatePosition(QGeoCoordinate(lat, lon));
    }
    FlightRecord stored(const QString &id) {
        const auto r = settle(recorder->loadFullRecord(id)).result();
        // A missing flight marks the test as failed but returns an empty record, so the caller
        // never reads an empty optional. An ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(r.has_value()) << id.toStdString();
        return r.value_or(FlightRecord{});
    }
    int storedPointCount(const QString &id) {
        waitForDatabase();
        return static_cast<int>(stored(id).dataPoints.size());
    }
    void advance(int64_t ms) { clock.clock.advance(ms); }

    // Members are destroyed in reverse order, so the clock, declared first, outlives the database
    // and the recorder that use its time.
    sv::ScopedManualClock clock;
    testsupport::UiRecorder ui;
    QTemporaryDir dir;
    std::unique_ptr<DatabaseService> db;
    ConnectionState link;
    TelemetryWriter writer;
    // A reference into writer, so it has to be declared after it.
    TelemetryData &data = writer.data();
    std::unique_ptr<FlightRecordService> recorder;
};

TEST_F(RecorderTest, RefusedSamplesLeaveNoPointAndNoTraceInTheStatistics) {
    linkUp();
    const QString id = recorder->activeFlight()->id;
    sample(47.0, 8.0, 4);
    ASSERT_EQ(storedPointCount(id), 1);
    // A copy, because the flight's own figures are read again after each refused sample.
    const ActiveFlightMeta before = *recorder->activeFlight();

    struct Case {
        const char *what;
        double lat, lon;
        int satellites;
    };
    // The first three cases have plenty of satellites and fail on position alone; the last has a
    // good position and fails on the count alone.
    const Case refused[] = {
        {"(0, 0)", 0.0, 0.0, 12},
        {"latitude 91", 91.0, 8.0, 12},
        {"longitude -181", 47.0, -181.0, 12},
        {"3 satellites", 47.001, 8.001, 3},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.what);
        // Values a refused sample must not leave behind.
        writer.updateGroundSpeed(500);
        writer.setRelativeAltitude(900);
        // Five seconds pass so that a refused sample wrongly counted would also show in the
        // duration and the last sample time.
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
        // The next leg is measured from this point, so a refused position stored here would spoil
        // the distance even without a stored row.
        EXPECT_EQ(now.lastPoint->position, QGeoCoordinate(47.0, 8.0));
    }
    EXPECT_EQ(storedPointCount(id), 1);

    // Four satellites are enough.
    sample(47.002, 8.002, 4);
    EXPECT_EQ(storedPointCount(id), 2);
    // The speed and altitude set during the refused samples are still the current telemetry, so
    // the first accepted sample takes them up.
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
    // Kept only to prove that the track can tell a sum of rounded legs from the true sum.
    double roundedLegs = 0;
    for (int i = 0; i < track.size(); ++i) {
        if (i > 0) {
            expected += geodesic(track[i - 1], track[i]);
            roundedLegs += std::round(geodesic(track[i - 1], track[i]));
        }
        // Speed climbs from 20 to 79 while height falls from 100 to 41, so one maximum lies at the
        // last sample and the other at the first. Keeping merely the first or the latest value
        // would fail one of them.
        writer.updateGroundSpeed(20 + i);
        writer.setRelativeAltitude(100 - i);
        writer.setAbsoluteAltitude(600 - i);
        sample(track[i].latitude(), track[i].longitude());
        advance(100);
    }
    ASSERT_GT(std::abs(expected - roundedLegs), 5.0) << "the track does not tell the two sums apart";
    EXPECT_NEAR(recorder->activeFlight()->distance, expected, 1e-6);
    EXPECT_EQ(recorder->activeFlight()->maxSpeed, 79);
    // The absolute altitude starts at 600, so 100 shows that the maximum is taken from the height
    // above home.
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
    // The 60th sample comes 59 steps of 100 ms after the start, at 5.9 s, which is cut to 5.
    EXPECT_EQ(r.duration, 5);
    ASSERT_EQ(r.dataPoints.size(), track.size());
    EXPECT_EQ(r.dataPoints.first().position, track.first());
    EXPECT_EQ(r.dataPoints.last().position, track.last());
    // The last sample has i = 59: 600 - 59 = 541, and above home 100 - 59 = 41.
    EXPECT_EQ(r.dataPoints.last().altitude, 541);
    EXPECT_EQ(r.dataPoints.last().relativeAltitude, 41);

    // Missing flights give none.
    EXPECT_FALSE(settle(recorder->loadFullRecord(QStringLiteral("no-such-flight"))).result().has_value());
}

TEST_F(RecorderTest, DurationIsWholeSecondsToTheLastAcceptedSample) {
    linkUp();
    const QString id = recorder->activeFlight()->id;
    // The first sample comes 0.9 s after the start, which rounding would turn into 1.
    advance(900);
    sample(47.0, 8.0);
    EXPECT_EQ(recorder->activeFlight()->duration, 0);
    advance(2'000); // 2.9 s after the start
    sample(47.0001, 8.0);
    EXPECT_EQ(recorder->activeFlight()->duration, 2);
    advance(30'000); // no sample: the duration stays at the last one
    linkDown();
    // Counting up to the loss of the link would give 32, from 32.9 s.
    EXPECT_EQ(stored(id).duration, 2);
}

TEST_F(RecorderTest, ListPagesOfTwentyNewestFirst) {
    // No flights: nothing listed, nothing more to load.
    settle(recorder->loadFlightRecordsPage(0));
    EXPECT_TRUE(recorder->records().isEmpty());
    EXPECT_FALSE(recorder->hasMore());

    const QDateTime base = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    // These flights are written straight to the database, so the recorder learns of them only by
    // loading pages.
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
    // The 45 flights make pages of 20, 20 and 5. The fourth step asks for more after the end: the
    // list and the page number must stay as they are.
    const Step steps[] = {{20, true, 0}, {40, true, 1}, {45, false, 2}, {45, false, 2}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        settle(i == 0 ? recorder->loadFlightRecordsPage(0) : recorder->loadNextPage());
        EXPECT_EQ(recorder->records().size(), steps[i].listed);
        EXPECT_EQ(recorder->hasMore(), steps[i].hasMore);
        EXPECT_EQ(recorder->currentPage(), steps[i].page);
    }
    // Row i must be flight 45 - i, from flight-45 down to flight-1, which rules out gaps and
    // doubles where two pages meet.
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
    // The list shrinks from 20 to 19; no row is fetched from the next page to fill the gap.
    EXPECT_EQ(recorder->records().size(), 19);
    EXPECT_EQ(recorder->records().at(0).id, QStringLiteral("flight-44"));
    EXPECT_FALSE(settle(recorder->loadFullRecord(QStringLiteral("flight-45"))).result().has_value());
}

TEST_F(RecorderTest, AFlightWithoutSamplesIsRemovedAtTheNextStart) {
    linkUp();
    // The id is copied now because the active flight is cleared when the link goes down.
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
    // The 1.5 s are cut to a duration of 1, the least that differs from the 0 of a flight without
    // samples.
    advance(1'500);
    sample(47.001, 8.0);
    linkDown();

    // A new recorder on the same database runs the clean-up; during the earlier session the empty
    // flight had stayed.
    startService();
    EXPECT_FALSE(settle(recorder->loadFullRecord(empty)).result().has_value());
    EXPECT_EQ(stored(kept).duration, 1);
    ASSERT_EQ(recorder->records().size(), 1);
    EXPECT_EQ(recorder->records().at(0).id, kept);
}

// A quantity the vehicle sends as NaN or an infinity costs neither the point nor the flight's
// statistics: every sample is stored, the quantity read back as missing (NaN).
TEST_F(RecorderTest, EveryRecordedQuantityMayBeMissing) {
    using Setter = void (TelemetryWriter::*)(double);
    struct Quantity {
        const char *name;
        Setter set;
        double FlightDataPoint::*field;
        double normal;
    };
    const Quantity quantities[] = {
        {"altitude", &TelemetryWriter::setAbsoluteAltitude, &FlightDataPoint::altitude, 500},
        {"relative altitude", &TelemetryWriter::setRelativeAltitude, &FlightDataPoint::relativeAltitude, 50},
        {"ground speed", &TelemetryWriter::updateGroundSpeed, &FlightDataPoint::groundSpeed, 60},
        {"air speed", &TelemetryWriter::setAirSpeed, &FlightDataPoint::airSpeed, 62},
        {"heading", &TelemetryWriter::setHeading, &FlightDataPoint::heading, 90},
        {"pitch", &TelemetryWriter::setPitch, &FlightDataPoint::pitch, -2},
        {"roll", &TelemetryWriter::setRoll, &FlightDataPoint::roll, 5},
        {"yaw", &TelemetryWriter::setYaw, &FlightDataPoint::yaw, 91},
        {"battery voltage", &TelemetryWriter::updateBatteryVoltage, &FlightDataPoint::batteryVoltage, 16.2},
        {"battery current", &TelemetryWriter::setCurrent, &FlightDataPoint::batteryCurrent, 10.5},
        {"vertical speed", &TelemetryWriter::setVerticalSpeed, &FlightDataPoint::verticalSpeed, 0.5},
        {"distance from home", &TelemetryWriter::setDistance, &FlightDataPoint::distanceFromHome, 1000},
    };
    const double missing[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
    // All quantities get a known value before the flight starts, so each sample lacks just the one
    // under test.
    for (const Quantity &q : quantities)
        (writer.*q.set)(q.normal);
    linkUp();
    const QString id = recorder->activeFlight()->id;
    int n = 0;
    for (const Quantity &q : quantities) {
        for (double value : missing) {
            (writer.*q.set)(value);
            // The 100 ms between samples keep the stored points in the order sent, so the checks
            // below can find them by counting.
            advance(100);
            sample(47.0 + n * 1e-5, 8.0);
            ++n;
            (writer.*q.set)(q.normal);
        }
    }
    // Copied before the link goes down, because the active flight is gone afterwards.
    const ActiveFlightMeta meta = *recorder->activeFlight();
    EXPECT_EQ(meta.maxSpeed, 60) << "an infinite speed is no maximum";
    EXPECT_EQ(meta.maxAltitude, 50);
    linkDown();
    const FlightRecord r = stored(id);
    ASSERT_EQ(r.dataPoints.size(), n) << "every point is kept";
    EXPECT_EQ(r.maxSpeed, 60);
    n = 0;
    for (const Quantity &q : quantities) {
        for (int k = 0; k < 3; ++k, ++n) {
            SCOPED_TRACE(std::string(q.name) + " #" + std::to_string(k));
            const FlightDataPoint &p = r.dataPoints[n];
            // The infinities also come back as NaN, so a reader has one kind of missing value to
            // handle.
            EXPECT_TRUE(std::isnan(p.*q.field));
            for (const Quantity &other : quantities)
                if (other.field != q.field)
                    EXPECT_EQ(p.*other.field, other.normal) << other.name;
        }
    }
}

// A full disk: the user is told once, the points stay in memory (also those of a flight that
// starts meanwhile), and once writing works again they are all written and the user is told.
TEST_F(RecorderTest, FullDiskKeepsThePointsAndWritesThemWhenSpaceReturns) {
    linkUp();
    const QString first = recorder->activeFlight()->id;
    sample(47.0, 8.0);
    advance(1'000);
    sample(47.001, 8.0);
    waitForDatabase();
    ASSERT_EQ(storedPointCount(first), 2);
    EXPECT_TRUE(ui.toasts.isEmpty());

    db->simulateFullDisk(true);
    for (int i = 2; i < 12; ++i) {
        advance(1'000);
        sample(47.0 + i * 0.001, 8.0);
        // Waiting after each sample lets its write fail before the next one comes, so the single
        // message is tested against ten separate samples.
        waitForDatabase();
    }
    EXPECT_TRUE(recorder->isWriteFailing());
    EXPECT_EQ(recorder->heldPointCount(), 10);
    EXPECT_EQ(ui.lines(),
              QStringList{QStringLiteral("error: Flight recording is failing: the data cannot be written (is "
                                         "the disk full?). Points are kept in memory and saved when writing "
                                         "works again.")});
    // The link drops and comes back while the disk is still full: a second flight, in memory.
    linkDown();
    // linkUp() demands that recording is on, so a flight has to start even while its row cannot be
    // written.
    linkUp();
    const QString second = recorder->activeFlight()->id;
    for (int i = 0; i < 5; ++i) {
        advance(1'000);
        sample(46.0 + i * 0.001, 8.0);
    }
    // Tries that fail say nothing more.
    advance(FlightRecordService::kRetryMs);
    waitForDatabase();
    EXPECT_EQ(ui.toasts.size(), 1);
    // Ten points of the first flight and five of the second; the held points outlive the end of
    // their flight.
    EXPECT_EQ(recorder->heldPointCount(), 15);

    db->simulateFullDisk(false);
    // The recorder is not told that space has returned; it finds out at the next retry.
    advance(FlightRecordService::kRetryMs);
    waitForDatabase();
    EXPECT_FALSE(recorder->isWriteFailing());
    EXPECT_EQ(recorder->heldPointCount(), 0);
    ASSERT_EQ(ui.toasts.size(), 2);
    EXPECT_EQ(ui.lines()[1],
              QStringLiteral("success: Flight recording works again: the points kept in memory were saved."));
    const FlightRecord a = stored(first);
    // Two points written before the disk filled up and ten held in memory.
    EXPECT_EQ(a.dataPoints.size(), 12) << "nothing lost";
    // The first sample was taken at the start and the last 11 s later. The figures of a flight
    // that ended during the failure have to be written too, not only its points.
    EXPECT_EQ(a.duration, 11);
    EXPECT_EQ(a.dataPoints.last().position, QGeoCoordinate(47.011, 8.0));
    EXPECT_EQ(stored(second).dataPoints.size(), 5);
    // Writing goes straight on.
    advance(1'000);
    sample(46.1, 8.0);
    linkDown();
    EXPECT_EQ(stored(second).dataPoints.size(), 6);
    // Five seconds of samples, two waits of kRetryMs and one more second make 16, which holds for
    // an interval of 5 s. Changing kRetryMs changes this number.
    EXPECT_EQ(stored(second).duration, 16);
    EXPECT_EQ(ui.toasts.size(), 2);
}

// Memory is bounded: beyond the limit the oldest held points go, and the user is told how many.
TEST_F(RecorderTest, FullDiskHoldsAtMostTheLimitAndSaysWhatWasLost) {
    recorder->setHeldPointLimit(4);
    linkUp();
    const QString id = recorder->activeFlight()->id;
    // The link came up first, so the flight's row is already stored and only the points meet the
    // full disk.
    db->simulateFullDisk(true);
    for (int i = 0; i < 7; ++i) {
        advance(1'000);
        sample(47.0 + i * 0.001, 8.0);
        waitForDatabase();
    }
    // Seven samples against a limit of four: the points with i = 0, 1 and 2 are dropped, the three
    // that the later message counts. The first one kept is i = 3, at latitude 47.003.
    EXPECT_EQ(recorder->heldPointCount(), 4);
    db->simulateFullDisk(false);
    advance(FlightRecordService::kRetryMs);
    waitForDatabase();
    ASSERT_EQ(ui.toasts.size(), 2);
    EXPECT_EQ(ui.lines()[1],
              QStringLiteral("success: Flight recording works again: the points kept in memory were saved; "
                             "3 older points did not fit in memory and were lost."));
    const FlightRecord r = stored(id);
    ASSERT_EQ(r.dataPoints.size(), 4);
    EXPECT_EQ(r.dataPoints.first().position, QGeoCoordinate(47.003, 8.0)) << "the newest are kept";
}

// A database that cannot record (a newer program's file) leaves the connection unrecorded and
// says so plainly, instead of failing silently.
TEST_F(RecorderTest, RecordingOffIsToldAtConnection) {
    recorder.reset();
    db.reset();
    {
        // The block closes this connection before the service opens the file again. The file
        // already exists, made by the service in SetUp().
        auto raw = sv::sql::Connection::open(dbPath());
        raw->exec("PRAGMA user_version = 9");
    }
    db = std::make_unique<DatabaseService>(dbPath());
    startService();
    // Messages from opening the file or starting the recorder are dropped, so the single one
    // counted below belongs to the connection.
    ui.toasts.clear();
    // Set directly, because linkUp() would fail the test when no recording starts.
    link.setIsConnected(true);
    waitForDatabase();
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_FALSE(recorder->activeFlight());
    ASSERT_EQ(ui.toasts.size(), 1);
    EXPECT_TRUE(ui.lines()[0].startsWith(QStringLiteral("warning: Recording is off: the flight database ")));
    EXPECT_TRUE(ui.lines()[0].contains(QStringLiteral("newer version of Skyvane (schema version 9)")));
    EXPECT_FALSE(recorder->isWriteFailing()) << "nothing held for a file that will never be written";
}

// A link that drops while the flight's row is still being created ends that flight; the next
// connection gets a flight of its own.
TEST_F(RecorderTest, LinkLostWhileStartingEndsTheFlight) {
    // No wait follows, so the database work for the new flight has not come back yet. The flight
    // already has its id, but isRecording() is still false.
    link.setIsConnected(true);
    const QString first = recorder->activeFlight()->id;
    EXPECT_FALSE(recorder->isRecording());
    link.setIsConnected(false);
    waitForDatabase();
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_FALSE(recorder->activeFlight());
    // The flight that was cut short still gets its row and is listed, under the id it had from the
    // start.
    ASSERT_EQ(recorder->records().size(), 1);
    EXPECT_EQ(recorder->records().at(0).id, first);

    // A fresh connection must not take up the ended flight again, even though the clock has not
    // moved in between.
    linkUp();
    EXPECT_NE(recorder->activeFlight()->id, first);
}

} // namespace
