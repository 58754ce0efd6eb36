/*
 * Runs the database service on files in different starting states: none yet, an older version, a
 * newer version, a lost table, or bytes that are no database. A test prepares the file directly or
 * through raw(), lets a service call open it, awaits the returned future and then inspects the
 * file independently of the service. The first operation opens, upgrades or repairs the file, so
 * an explicit init() is not required. reopen() separates the stages of a test, so that later calls
 * start from the file as it was left.
 */
#include "db_test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

using namespace dbtest;

// List equality goes by position, so the names stand in the order names() returns them. That is
// byte order, where '_' precedes 's' and saved_parameter_items therefore comes before
// saved_parameters. A new table must be inserted at its sorted place.
const QStringList kTables{"flight_data_points", "flight_records",   "saved_parameter_items",
                          "saved_parameters",   "saved_waypoint_items", "saved_waypoints"};
// SQLite also creates objects of its own, such as sqlite_sequence for AUTOINCREMENT and an
// automatic index for a TEXT primary key. They are not expected here, so names() has to leave them
// out.
const QStringList kIndexes{"idx_flight_data_points_flight_id", "idx_flight_data_points_timestamp",
                           "idx_saved_parameter_items_set_id", "idx_saved_waypoint_items_sequence",
                           "idx_saved_waypoint_items_set_id"};

// Adds the two ends of an upgrade to the common fixture: writeOldFile() produces the starting file
// and expectFullSchema() checks the result.
class DatabaseSchema : public DbTest {
protected:
    // A file as an older release left it: version 1 had the flights only, version 2 added the
    // saved waypoint sets. One flight with two points.
    void writeOldFile(int version) {
        // SQLite creates a missing file but not the folder it belongs in.
        QDir().mkpath(QFileInfo(path()).absolutePath());
        auto db = raw();
        // The old layouts are spelled out as literal SQL, so a change to the present schema does
        // not alter them. They must stay as they are, or the upgrade is no longer tested against
        // old files.
        db->exec("CREATE TABLE flight_records (id TEXT PRIMARY KEY, name TEXT, start_time INTEGER NOT NULL, "
                 "end_time INTEGER NOT NULL, duration INTEGER NOT NULL, max_altitude REAL NOT NULL, max_speed REAL "
                 "NOT NULL, distance REAL NOT NULL, start_latitude REAL, start_longitude REAL, end_latitude REAL, "
                 "end_longitude REAL, min_battery INTEGER, max_battery INTEGER, flight_mode TEXT, created_at INTEGER "
                 "NOT NULL)");
        db->exec("CREATE TABLE flight_data_points (id INTEGER PRIMARY KEY AUTOINCREMENT, flight_id TEXT NOT NULL, "
                 "timestamp INTEGER NOT NULL, latitude REAL NOT NULL, longitude REAL NOT NULL, altitude REAL NOT NULL, "
                 "relative_altitude REAL NOT NULL, ground_speed REAL NOT NULL, air_speed REAL NOT NULL, "
                 "vertical_speed REAL NOT NULL, heading REAL NOT NULL, pitch REAL NOT NULL, roll REAL NOT NULL, "
                 "yaw REAL NOT NULL, battery_voltage REAL NOT NULL, battery_current REAL NOT NULL, "
                 "battery_remaining INTEGER NOT NULL, flight_mode TEXT NOT NULL, armed INTEGER NOT NULL, "
                 "satellite_count INTEGER NOT NULL, rssi INTEGER NOT NULL, link_quality INTEGER NOT NULL, "
                 "distance_from_home REAL NOT NULL)");
        db->exec("CREATE INDEX idx_flight_data_points_flight_id ON flight_data_points (flight_id)");
        db->exec("CREATE INDEX idx_flight_data_points_timestamp ON flight_data_points (timestamp)");
        // A version 1 file thus lacks four of the six tables and three of the five indexes, a
        // version 2 file only the two parameter tables and their index.
        if (version >= 2) {
            db->exec("CREATE TABLE saved_waypoints (id TEXT PRIMARY KEY, name TEXT NOT NULL, waypoint_count INTEGER "
                     "NOT NULL, created_at INTEGER NOT NULL)");
            db->exec("CREATE TABLE saved_waypoint_items (id INTEGER PRIMARY KEY AUTOINCREMENT, waypoint_set_id TEXT "
                     "NOT NULL, sequence_number INTEGER NOT NULL, command INTEGER NOT NULL, latitude REAL NOT NULL, "
                     "longitude REAL NOT NULL, altitude REAL NOT NULL, param1 REAL DEFAULT 0, param2 REAL DEFAULT 0, "
                     "param3 REAL DEFAULT 0, param4 REAL DEFAULT 0, current INTEGER DEFAULT 0, autocontinue INTEGER "
                     "DEFAULT 1)");
            db->exec("CREATE INDEX idx_saved_waypoint_items_set_id ON saved_waypoint_items (waypoint_set_id)");
            db->exec("CREATE INDEX idx_saved_waypoint_items_sequence ON saved_waypoint_items (sequence_number)");
            db->exec("INSERT INTO saved_waypoints VALUES ('1700000000000', 'old set', 1, 1700000000000)");
            db->exec("INSERT INTO saved_waypoint_items (waypoint_set_id, sequence_number, command, latitude, "
                     "longitude, altitude) VALUES ('1700000000000', 0, 16, 1.5, 2.5, 80)");
        }
        // The times are in milliseconds and the duration in seconds: the end lies 60000 ms after
        // the start, hence 60.
        db->exec("INSERT INTO flight_records (id, name, start_time, end_time, duration, max_altitude, max_speed, "
                 "distance, created_at) VALUES ('old', 'x', 1700000000000, 1700000060000, 60, 120.5, 54, 900, "
                 "1700000000000)");
        // The later point is inserted first, at 1700000001000, and the earlier one second, at
        // 1700000000500. Row order and time order differ, so a read that does not sort by time is
        // noticed.
        for (int i = 0; i < 2; ++i)
            db->exec(i == 0 ? "INSERT INTO flight_data_points (flight_id, timestamp, latitude, longitude, altitude, "
                              "relative_altitude, ground_speed, air_speed, vertical_speed, heading, pitch, roll, yaw, "
                              "battery_voltage, battery_current, battery_remaining, flight_mode, armed, "
                              "satellite_count, rssi, link_quality, distance_from_home) VALUES ('old', 1700000001000, "
                              "47, 8, 500, 20, 30, 31, 1, 90, 2, 3, 90, 12.4, 8.5, 80, 'AUTO', 1, 12, 90, 100, 50)"
                            : "INSERT INTO flight_data_points (flight_id, timestamp, latitude, longitude, altitude, "
                              "relative_altitude, ground_speed, air_speed, vertical_speed, heading, pitch, roll, yaw, "
                              "battery_voltage, battery_current, battery_remaining, flight_mode, armed, "
                              "satellite_count, rssi, link_quality, distance_from_home) VALUES ('old', 1700000000500, "
                              "47.1, 8.1, 501, 21, 30, 31, 1, 90, 2, 3, 90, 12.4, 8.5, 80, 'AUTO', 1, 12, 90, 100, 50)");
        // A new SQLite file has user_version 0, so the number must be set for the file to count as
        // version 1 or 2.
        db->exec(version == 1 ? "PRAGMA user_version = 1" : "PRAGMA user_version = 2");
    }

    // Looks through a connection of its own, so it sees what is stored in the file rather than
    // what the service believes.
    void expectFullSchema() {
        auto db = raw();
        EXPECT_EQ(names(*db, "table"), kTables);
        EXPECT_EQ(names(*db, "index"), kIndexes);
        EXPECT_EQ(scalar(*db, "PRAGMA user_version"), 3);
    }
};

TEST_F(DatabaseSchema, NewFileHasSixTablesFiveIndexesAndVersion3) {
    // Constructing the service does not open the file yet; init() does.
    EXPECT_FALSE(service().isInitialized());
    await(service().init());
    processEvents();
    EXPECT_TRUE(service().isInitialized());
    EXPECT_TRUE(service().openError().isEmpty());
    expectFullSchema();
    auto db = raw();
    // WAL mode is stored in the file itself, which is why this separate connection reports it too.
    EXPECT_EQ(db->queryText("PRAGMA journal_mode"), "wal");
}

TEST_F(DatabaseSchema, OlderVersionsReachVersion3WithTheirFlights) {
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        reopen();
        // The second round needs an empty place, or its CREATE TABLE statements would meet the
        // tables of the first. The side files go as well, since SQLite could apply a leftover -wal
        // to the new file.
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(path() + QLatin1String(suffix));
        writeOldFile(version);
        // No init() beforehand: this read has to open and upgrade the old file by itself.
        const auto flight = await(service().getFlightRecord(QStringLiteral("old")));
        ASSERT_TRUE(flight.has_value());
        EXPECT_EQ(flight->duration, 60);
        EXPECT_EQ(flight->maxAltitude, 120.5);
        ASSERT_EQ(flight->dataPoints.size(), 2);
        EXPECT_EQ(flight->dataPoints[0].timestampMs, 1700000000500) << "oldest first";
        expectFullSchema();
        // A set saved by version 2 is still there; version 1 had none.
        EXPECT_EQ(await(service().loadWaypointSet(QStringLiteral("1700000000000"))).size(), version == 2 ? 1 : 0);
    }
}

TEST_F(DatabaseSchema, NewerVersionIsReportedAndLeftUntouched) {
    QDir().mkpath(QFileInfo(path()).absolutePath());
    {
        auto db = raw();
        db->exec("CREATE TABLE future_things (x)");
        db->exec("INSERT INTO future_things VALUES (42)");
        db->exec("PRAGMA user_version = 4");
    }
    // Hashes the bytes of the whole file, so any change shows, even a switch to WAL mode, which
    // SQLite records in the file header.
    auto hash = [this] {
        QFile f(path());
        f.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
    };
    const QByteArray before = hash();

    EXPECT_NE(errorOf(service().init()).find("version 4"), std::string::npos);
    // Every operation reports it again and changes nothing.
    EXPECT_FALSE(errorOf(service().createFlightRecord(QStringLiteral("f"), QDateTime::currentDateTime(),
                                                      QDateTime::currentDateTime()))
                     .empty());
    EXPECT_FALSE(errorOf(service().getSavedWaypointSets()).empty());
    processEvents();
    EXPECT_FALSE(service().isInitialized());
    EXPECT_TRUE(service().openError().contains(QStringLiteral("version 4")));
    reopen();
    // Compared after reopen(), so that whatever the first session did up to its end is covered
    // too.
    EXPECT_EQ(hash(), before);
    auto db = raw();
    EXPECT_EQ(scalar(*db, "PRAGMA user_version"), 4);
    EXPECT_EQ(names(*db, "table"), QStringList{"future_things"});
}

// Three calls start before any is awaited, and the third needs the database without asking for
// init(). All must share a single opening.
TEST_F(DatabaseSchema, OverlappingFirstCallsEndOnOneConnection) {
    QFuture<void> a = service().init();
    QFuture<void> b = service().init();
    QFuture<bool> c = service().isWaypointSetNameExists(QStringLiteral("x"));
    await(a);
    await(b);
    EXPECT_FALSE(await(c));
    // The count is read only once the queued work is done, so a late second opening would still be
    // counted.
    service().waitForIdle();
    EXPECT_EQ(service().openCount(), 1);
}

TEST_F(DatabaseSchema, RepairCreatesEachMissingTableOnItsOwn) {
    await(service().init());
    for (const char *drop : {"DROP TABLE saved_waypoints", "DROP TABLE saved_parameter_items",
                             "DROP TABLE flight_data_points"}) {
        SCOPED_TRACE(drop);
        // SQLite drops a table's indexes along with it: losing flight_data_points takes two of the
        // five away. The repair has to bring those back as well.
        raw()->exec(drop);
        // An ordinary call triggers the repair, also for tables it has no use for, such as
        // saved_parameter_items. The answer is false because no set was ever saved.
        EXPECT_FALSE(await(service().isWaypointSetNameExists(QStringLiteral("x"))));
        expectFullSchema();
    }
    // The flight operations work on the repaired file.
    await(service().createFlightRecord(QStringLiteral("f"), QDateTime::currentDateTime(), QDateTime::currentDateTime()));
    FlightDataPoint p;
    p.timestampMs = QDateTime::currentMSecsSinceEpoch();
    await(service().saveFlightDataPoint(QStringLiteral("f"), p));
    EXPECT_EQ(await(service().getFlightRecord(QStringLiteral("f")))->dataPoints.size(), 1);
}

TEST_F(DatabaseSchema, AfterCloseReadsAreEmptyAndWritesDoNothing) {
    await(service().createFlightRecord(QStringLiteral("f"), QDateTime::currentDateTime(), QDateTime::currentDateTime()));
    service().onClose();
    EXPECT_TRUE(await(service().getAllFlightRecords()).isEmpty());
    EXPECT_FALSE(await(service().getFlightRecord(QStringLiteral("f"))).has_value());
    // After closing, a write completes without an error but has no effect. A delete shows this
    // well, as the flight would be gone after reopen() had it run.
    await(service().deleteFlightRecord(QStringLiteral("f")));
    reopen();
    EXPECT_TRUE(await(service().getFlightRecord(QStringLiteral("f"))).has_value()) << "the delete did nothing";
}

TEST_F(DatabaseSchema, AFileThatIsNotADatabaseFailsToOpenAndStaysAsItWas) {
    QDir().mkpath(QFileInfo(path()).absolutePath());
    QFile f(path());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The content must not be empty, because SQLite accepts a file of zero length as a new
    // database. These 4096 bytes lack the header SQLite looks for, so opening fails.
    const QByteArray junk(4096, 'x');
    f.write(junk);
    // Closing flushes the bytes to disk before the service looks at the file.
    f.close();
    EXPECT_FALSE(errorOf(service().init()).empty());
    reopen();
    QFile g(path());
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    EXPECT_EQ(g.readAll(), junk);
}

} // namespace
