/*
 * Checks what the database service makes of the file it finds: none, one of an older or newer
 * schema, a damaged one, one it may not write, or one with tables missing. The tests drive the
 * service through futures, and use a separate raw connection to prepare the file or to look at
 * what really reached it. Where a file is replaced or its bytes are compared, the service is
 * reopened first so that no connection or pending log gets in the way. Files the service can use
 * or replace must all end in the same full schema of version 4.
 */
#include "db_test_support.h"

#include "translations/app_translations.h"
#include "support/ui_recorder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <unistd.h>

#include <cmath>

namespace {

using namespace dbtest;

// Gives an empty array when the file cannot be opened. Only the named file is hashed, so changes
// still waiting in its -wal log do not show; the tests close the database before taking a hash to
// compare with.
QByteArray fileHash(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// These lists are compared whole and in order, so an unexpected table or index fails just as a
// missing one does. SQLite's own objects, such as sqlite_sequence for the AUTOINCREMENT ids and
// the automatic indexes behind the TEXT primary keys, are not part of them.
const QStringList kTables{"flight_data_points", "flight_records",       "saved_parameter_items",
                          "saved_parameters",   "saved_waypoint_items", "saved_waypoints"};
const QStringList kIndexes{"idx_flight_data_points_flight_id", "idx_flight_data_points_timestamp",
                           "idx_saved_parameter_items_set_id", "idx_saved_waypoint_items_sequence",
                           "idx_saved_waypoint_items_set_id"};

// Adds the two ends of an upgrade to the shared fixture: a way to lay down an old file by plain
// SQL, without the service, and one check of the final schema that the different starting points
// have to pass.
class DatabaseSchema : public DbTest {
protected:
    // A file as an older release left it: version 1 had the flights only, version 2 added the
    // saved waypoint sets, version 3 the saved parameter sets. One flight with two points.
    void writeOldFile(int version) {
        // SQLite creates a missing file but not a missing folder, and no service call has to have
        // run before this one.
        QDir().mkpath(QFileInfo(path()).absolutePath());
        auto db = raw();
        db->exec("CREATE TABLE flight_records (id TEXT PRIMARY KEY, name TEXT, start_time INTEGER NOT NULL, "
                 "end_time INTEGER NOT NULL, duration INTEGER NOT NULL, max_altitude REAL NOT NULL, max_speed REAL "
                 "NOT NULL, distance REAL NOT NULL, start_latitude REAL, start_longitude REAL, end_latitude REAL, "
                 "end_longitude REAL, min_battery INTEGER, max_battery INTEGER, flight_mode TEXT, created_at INTEGER "
                 "NOT NULL)");
        // Every column but id is NOT NULL here, the measured quantities included. Version 4 lifts
        // that for twelve of them, so an upgrade has to change this existing table and its rows,
        // not just add the tables that are missing.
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
        // The steps add up: version 3 gets these waypoint tables as well as its own parameter
        // tables.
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
        // The stored maximum of 120.5 and duration of 60 s do not follow from the two points,
        // which lie at 500 and 501 and half a second apart. Reading them back therefore shows that
        // the old row was kept and not worked out again.
        db->exec("INSERT INTO flight_records (id, name, start_time, end_time, duration, max_altitude, max_speed, "
                 "distance, created_at) VALUES ('old', 'x', 1700000000000, 1700000060000, 60, 120.5, 54, 900, "
                 "1700000000000)");
        // The later point goes in first: id 1 has the time ...1000 and id 2 has ...0500. Reading
        // by id would give the wrong order, so the upgrade test can tell sorting by time from
        // sorting by insertion.
        for (int i = 0; i < 2; ++i)
            db->exec(i == 0
                         ? "INSERT INTO flight_data_points (flight_id, timestamp, latitude, longitude, altitude, "
                           "relative_altitude, ground_speed, air_speed, vertical_speed, heading, pitch, roll, yaw, "
                           "battery_voltage, battery_current, battery_remaining, flight_mode, armed, "
                           "satellite_count, rssi, link_quality, distance_from_home) VALUES ('old', 1700000001000, "
                           "47, 8, 500, 20, 30, 31, 1, 90, 2, 3, 90, 12.4, 8.5, 80, 'AUTO', 1, 12, 90, 100, 50)"
                         : "INSERT INTO flight_data_points (flight_id, timestamp, latitude, longitude, altitude, "
                           "relative_altitude, ground_speed, air_speed, vertical_speed, heading, pitch, roll, yaw, "
                           "battery_voltage, battery_current, battery_remaining, flight_mode, armed, "
                           "satellite_count, rssi, link_quality, distance_from_home) VALUES ('old', 1700000000500, "
                           "47.1, 8.1, 501, 21, 30, 31, 1, 90, 2, 3, 90, 12.4, 8.5, 80, 'AUTO', 1, 12, 90, 100, 50)");
        if (version >= 3) {
            db->exec("CREATE TABLE saved_parameters (id TEXT PRIMARY KEY, name TEXT NOT NULL, parameter_count "
                     "INTEGER NOT NULL, created_at INTEGER NOT NULL)");
            db->exec("CREATE TABLE saved_parameter_items (id INTEGER PRIMARY KEY AUTOINCREMENT, parameter_set_id "
                     "TEXT NOT NULL, parameter_name TEXT NOT NULL, parameter_value REAL NOT NULL, parameter_type "
                     "INTEGER NOT NULL, parameter_description TEXT DEFAULT '', parameter_min REAL DEFAULT 0, "
                     "parameter_max REAL DEFAULT 0)");
            db->exec("CREATE INDEX idx_saved_parameter_items_set_id ON saved_parameter_items (parameter_set_id)");
        }
        db->exec(QStringLiteral("PRAGMA user_version = %1").arg(version).toUtf8().constData());
    }

    // Looks through its own connection, so it sees what was committed to the file and not what the
    // service believes. It compares tables, indexes, version and the nullable columns of the
    // points table.
    void expectFullSchema() {
        auto db = raw();
        EXPECT_EQ(names(*db, "table"), kTables);
        EXPECT_EQ(names(*db, "index"), kIndexes);
        EXPECT_EQ(scalar(*db, "PRAGMA user_version"), 4);
        // The measured quantities may be missing; position, time and the counts may not.
        sv::sql::Statement info = db->prepare("SELECT name, \"notnull\" FROM pragma_table_info('flight_data_points')");
        QStringList nullable;
        while (info.step())
            if (info.int64(1) == 0)
                nullable << info.text(0);
        // id appears here although it never holds NULL: SQLite reports the notnull flag as 0 for a
        // primary key declared without NOT NULL. The other twelve are the measured quantities, in
        // column order.
        EXPECT_EQ(nullable, QStringList({"id", "altitude", "relative_altitude", "ground_speed", "air_speed",
                                         "vertical_speed", "heading", "pitch", "roll", "yaw", "battery_voltage",
                                         "battery_current", "distance_from_home"}));
    }
};

TEST_F(DatabaseSchema, NewFileHasSixTablesFiveIndexesAndVersion4) {
    // Creating the service does not open the database yet; that waits for init() or the first
    // operation.
    EXPECT_FALSE(service().isInitialized());
    await(service().init());
    processEvents();
    EXPECT_TRUE(service().isInitialized());
    EXPECT_TRUE(service().openError().isEmpty());
    expectFullSchema();
    auto db = raw();
    // The WAL mode is stored in the file itself, so this second connection reads the mode the
    // service has set.
    EXPECT_EQ(db->queryText("PRAGMA journal_mode"), "wal");
}

TEST_F(DatabaseSchema, OlderVersionsReachVersion4WithTheirFlights) {
    for (int version : {1, 2, 3}) {
        SCOPED_TRACE(version);
        // Let go of the previous round's file before deleting it. The -wal and -shm files have to
        // go too, since SQLite would otherwise take a leftover log as belonging to the new file.
        reopen();
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(path() + QLatin1String(suffix));
        writeOldFile(version);
        // There is no init() here: the read is the first operation, and it has to open and upgrade
        // the file before it answers.
        const auto flight = await(service().getFlightRecord(QStringLiteral("old")));
        ASSERT_TRUE(flight.has_value());
        EXPECT_EQ(flight->duration, 60);
        EXPECT_EQ(flight->maxAltitude, 120.5);
        ASSERT_EQ(flight->dataPoints.size(), 2);
        EXPECT_EQ(flight->dataPoints[0].timestampMs, 1700000000500) << "oldest first";
        expectFullSchema();
        // A set saved by version 2 is still there; version 1 had none.
        EXPECT_EQ(await(service().loadWaypointSet(QStringLiteral("1700000000000"))).size(), version >= 2 ? 1 : 0);
        // The points kept their ids, and the upgraded table takes a point without air speed.
        auto db = raw();
        // group_concat with an empty separator glues the ids 1 and 2 into "12", which is read as a
        // number. Rows copied under new ids, say 3 and 4, would give 34.
        EXPECT_EQ(scalar(*db, "SELECT group_concat(id, '') FROM (SELECT id FROM flight_data_points ORDER BY id)"), 12)
            << "ids 1 and 2";
        FlightDataPoint p = flight->dataPoints[0];
        // The first point is at ...0500, so this one lands at ...2500, after the other at ...1000,
        // and comes back last, at index 2.
        p.timestampMs += 2000;
        // SQLite stores a NaN as NULL, which the old NOT NULL column would have refused. It has to
        // come back as NaN and not as 0, and isnan() is needed to check that because NaN never
        // equals itself.
        p.airSpeed = std::nan("");
        await(service().saveFlightDataPoint(QStringLiteral("old"), p));
        const auto again = await(service().getFlightRecord(QStringLiteral("old")));
        ASSERT_EQ(again->dataPoints.size(), 3);
        EXPECT_TRUE(std::isnan(again->dataPoints[2].airSpeed));
        EXPECT_EQ(again->dataPoints[2].altitude, p.altitude);
    }
}

// A file of a newer version of the program is never written: it is read where its tables allow,
// every write is refused, and the reason is plain.
TEST_F(DatabaseSchema, NewerFileIsReadOnlyUntouchedAndSaysWhy) {
    // The messages are compared word for word, so the language has to be fixed.
    AppTranslations::instance().setLocale(QLocale(QStringLiteral("en_US")));
    for (bool knownTables : {true, false}) {
        SCOPED_TRACE(knownTables ? "our tables and more" : "unknown tables only");
        reopen();
        for (const char *suffix : {"", "-wal", "-shm"})
            QFile::remove(path() + QLatin1String(suffix));
        if (knownTables) {
            // Creating a flight makes a complete version 4 file with one row in it, which the raw
            // connection below then marks as newer.
            await(service().createFlightRecord(QStringLiteral("kept"), QDateTime::currentDateTime(),
                                               QDateTime::currentDateTime()));
            reopen();
        } else {
            QDir().mkpath(QFileInfo(path()).absolutePath());
        }
        {
            // The inner block ends this connection before the hash is taken. Closing the last
            // connection brings the log into the main file, so the hash covers the new table and
            // the version.
            auto db = raw();
            db->exec("CREATE TABLE future_things (x)");
            db->exec("INSERT INTO future_things VALUES (42)");
            db->exec("PRAGMA user_version = 5");
        }
        const QByteArray before = fileHash(path());
        const QStringList tablesBefore = names(*raw(), "table");

        // Opening a newer file is not an error: init() succeeds, and the restriction is told
        // through the status and its text.
        EXPECT_EQ(errorOf(service().init()), "");
        processEvents();
        EXPECT_TRUE(service().isInitialized());
        EXPECT_EQ(service().status().off, DatabaseStatus::Off::NewerFile);
        EXPECT_EQ(service().recordingOffText(),
                  QStringLiteral("Recording is off: the flight database %1 was made by a newer version of Skyvane "
                                 "(schema version 5) and is left unchanged. Recorded flights are shown where they "
                                 "can be read.")
                      .arg(QDir::toNativeSeparators(path())));
        const auto flights = service().getFlightRecordSummaries();
        // Without a flight_records table the read has to fail with an error, so that an unreadable
        // file is not mistaken for one with no flights.
        if (knownTables)
            EXPECT_EQ(await(flights).summaries.size(), 1) << "the flights still show";
        else
            EXPECT_NE(errorOf(flights), "");
        // Every write is refused.
        EXPECT_NE(errorOf(service().createFlightRecord(QStringLiteral("f"), QDateTime::currentDateTime(),
                                                       QDateTime::currentDateTime())),
                  "");
        EXPECT_NE(errorOf(service().saveParameterSet(QStringLiteral("p"), QStringLiteral("p"), {})), "");
        // Close before comparing: a write that had slipped through could still sit in the log,
        // where the hash of the main file would miss it.
        reopen();
        EXPECT_EQ(fileHash(path()), before);
        auto db = raw();
        EXPECT_EQ(scalar(*db, "PRAGMA user_version"), 5);
        EXPECT_EQ(names(*db, "table"), tablesBefore);
    }
}

// All three calls are made before any is awaited, so each finds the database not yet open. They
// have to share one opening, including the query, which would open the file by itself if it came
// alone.
TEST_F(DatabaseSchema, OverlappingFirstCallsEndOnOneConnection) {
    QFuture<void> a = service().init();
    QFuture<void> b = service().init();
    QFuture<bool> c = service().isWaypointSetNameExists(QStringLiteral("x"));
    await(a);
    await(b);
    EXPECT_FALSE(await(c));
    service().waitForIdle();
    EXPECT_EQ(service().openCount(), 1);
}

// The tables are dropped behind the back of a running service, with no reopen, so the next
// operation has to notice. Dropping a table takes its indexes along: two for flight_data_points,
// one for saved_parameter_items, none for saved_waypoints. The schema check therefore covers those
// as well.
TEST_F(DatabaseSchema, RepairCreatesEachMissingTableOnItsOwn) {
    await(service().init());
    for (const char *drop :
         {"DROP TABLE saved_waypoints", "DROP TABLE saved_parameter_items", "DROP TABLE flight_data_points"}) {
        SCOPED_TRACE(drop);
        raw()->exec(drop);
        // The same waypoint query sets off the repair in each round, even when the dropped table
        // has nothing to do with waypoints.
        EXPECT_FALSE(await(service().isWaypointSetNameExists(QStringLiteral("x"))));
        expectFullSchema();
    }
    // The flight operations work on the repaired file.
    await(
        service().createFlightRecord(QStringLiteral("f"), QDateTime::currentDateTime(), QDateTime::currentDateTime()));
    FlightDataPoint p;
    p.timestampMs = QDateTime::currentMSecsSinceEpoch();
    await(service().saveFlightDataPoint(QStringLiteral("f"), p));
    EXPECT_EQ(await(service().getFlightRecord(QStringLiteral("f")))->dataPoints.size(), 1);
}

TEST_F(DatabaseSchema, AfterCloseReadsAreEmptyAndWritesDoNothing) {
    await(
        service().createFlightRecord(QStringLiteral("f"), QDateTime::currentDateTime(), QDateTime::currentDateTime()));
    // The flight was awaited, so it is in the file by now. The empty answers below come from the
    // closed service and not from a missing row, as the read after reopen() confirms.
    service().onClose();
    EXPECT_TRUE(await(service().getAllFlightRecords()).isEmpty());
    EXPECT_FALSE(await(service().getFlightRecord(QStringLiteral("f"))).has_value());
    await(service().deleteFlightRecord(QStringLiteral("f")));
    reopen();
    EXPECT_TRUE(await(service().getFlightRecord(QStringLiteral("f"))).has_value()) << "the delete did nothing";
}

// A file that is not a database, or whose pages are damaged, is moved aside under a dated name
// (byte for byte, with its log), the user is told where, and recording goes on in a new file.
TEST_F(DatabaseSchema, DamagedFileIsMovedAsideAndANewOneStarted) {
    AppTranslations::instance().setLocale(QLocale(QStringLiteral("en_US")));
    // Records what the user is shown. It outlives both rounds, so its toasts are cleared before
    // each opening.
    testsupport::UiRecorder ui;
    for (bool notADatabase : {true, false}) {
        SCOPED_TRACE(notADatabase ? "not a database" : "a damaged page");
        reopen();
        QDir folder(QFileInfo(path()).absolutePath());
        // Clear the whole folder, or the file moved aside in the first round would be counted
        // again in the second.
        folder.removeRecursively();
        folder.mkpath(QStringLiteral("."));
        if (notADatabase) {
            QFile f(path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        } else {
            // A flight long enough to fill many pages, then one page in its middle overwritten.
            await(service().createFlightRecord(QStringLiteral("old"), QDateTime::currentDateTime(),
                                               QDateTime::currentDateTime()));
            FlightDataPoint p;
            p.flightMode = QStringLiteral("AUTO");
            // The writes are only queued here; waitForIdle() then waits for all 400, which is
            // faster than awaiting each one.
            for (int i = 0; i < 400; ++i) {
                p.timestampMs = 1'700'000'000'000 + i;
                service().saveFlightDataPoint(QStringLiteral("old"), p);
            }
            service().waitForIdle();
            // Closing folds the log into the main file. Before that, the file may be much shorter
            // than its contents and the page count below would be wrong.
            reopen();
            QFile f(path());
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            // Counts in SQLite's default page size of 4096 bytes. With 7 pages, the smallest
            // number let through, 7 / 2 = 3 puts the damage at offset 12288, well clear of the
            // first page with the file header and schema. The database thus still looks like one
            // at first sight.
            const qint64 pages = f.size() / 4096;
            ASSERT_GT(pages, 6);
            f.seek((pages / 2) * 4096);
            // The start of a b-tree page holds its type and cell count, so 64 bytes are enough to
            // make the page unreadable.
            f.write(QByteArray(64, '\xff'));
        }
        const QByteArray damaged = fileHash(path());
        ui.toasts.clear();

        EXPECT_EQ(errorOf(service().init()), "");
        processEvents();
        const QStringList moved = folder.entryList({QStringLiteral("flight_records-damaged-*.db")}, QDir::Files);
        // This must be an ASSERT, because moved[0] is read right after it.
        ASSERT_EQ(moved.size(), 1);
        // The wildcard above takes any text after "damaged-"; this one demands eight digits for
        // the date and six for the time.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^flight_records-damaged-\\d{8}-\\d{6}\\.db$"))
                        .match(moved[0])
                        .hasMatch())
            << moved[0].toStdString();
        const QString movedPath = folder.filePath(moved[0]);
        EXPECT_EQ(fileHash(movedPath), damaged) << "moved, not changed";
        EXPECT_EQ(service().status().movedAside, movedPath);
        const QString told = QStringLiteral("The flight database was damaged. It was moved to %1 and a new one was "
                                            "started.")
                                 .arg(QDir::toNativeSeparators(movedPath));
        EXPECT_EQ(service().movedAsideText(), told);
        // The whole list is compared, so a second toast about the same file would fail too.
        EXPECT_EQ(ui.messages(), QStringList{told});

        // Recording goes on in the new file.
        const QDateTime now = QDateTime::currentDateTime();
        EXPECT_EQ(errorOf(service().createFlightRecord(QStringLiteral("new"), now, now)), "");
        FlightDataPoint p;
        p.timestampMs = now.toMSecsSinceEpoch();
        EXPECT_EQ(errorOf(service().saveFlightDataPoint(QStringLiteral("new"), p)), "");
        EXPECT_EQ(await(service().getFlightRecord(QStringLiteral("new")))->dataPoints.size(), 1);
        EXPECT_EQ(await(service().getAllFlightRecords()).size(), 1);
        reopen();
        expectFullSchema();
    }
}

// A read-only data folder: the old flights still show, nothing is written, and recording is off
// with its reason. Run as an unprivileged user, for whom the folder's permissions count.
TEST_F(DatabaseSchema, ReadOnlyFolderStillShowsTheFlights) {
    // Flight a starts a minute before b, which makes the order "b,a" in the reader's output a
    // check for newest first.
    await(service().createFlightRecord(QStringLiteral("a"), QDateTime::currentDateTime().addSecs(-60),
                                       QDateTime::currentDateTime()));
    await(
        service().createFlightRecord(QStringLiteral("b"), QDateTime::currentDateTime(), QDateTime::currentDateTime()));
    reopen(); // a clean close folds the log into the file and removes it
    const QString folder = QFileInfo(path()).absolutePath();
    ASSERT_FALSE(QFileInfo::exists(path() + QLatin1String("-wal")));
    const QByteArray before = fileHash(path());
    // Readable for everybody, writable for nobody.
    QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                            QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup);
    const auto readOnly = QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther;
    // On a folder the execute bit allows passing through to the files inside. Without it the
    // reader could not even open the database, and the test would show a different failure.
    const auto dirReadOnly = readOnly | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(path(), readOnly));
    ASSERT_TRUE(QFile::setPermissions(folder, dirReadOnly));

    QProcess child;
    // Root ignores permission bits, so under root the reader is started with another user and
    // group id and no extra groups. Any other user is already bound by the bits and starts it
    // directly.
    if (::geteuid() == 0)
        child.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                                QStringLiteral("--clear-groups"), QStringLiteral(DB_READER), path()});
    else
        child.start(QStringLiteral(DB_READER), {path()});
    ASSERT_TRUE(child.waitForFinished(30'000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    // Give the write permission back before the next ASSERT, which leaves the test when it fails.
    // The files in a folder without it could not be deleted during clean-up.
    QFile::setPermissions(folder, dirReadOnly | QFile::WriteOwner);
    QFile::setPermissions(path(), readOnly | QFile::WriteOwner);
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();

    EXPECT_TRUE(out.contains(QStringLiteral("flights=b,a\n"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("write=refused\n"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("off=Recording is off: the flight database %1 cannot be written "
                                            "(read-only file or folder). Recorded flights are shown, new ones are "
                                            "not saved.\n")
                                 .arg(QDir::toNativeSeparators(path()))))
        << out.toStdString();
    EXPECT_EQ(fileHash(path()), before);
    // Reading a WAL database normally puts -wal and -shm files beside it, so the full listing
    // shows that the reader managed without them.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("flight_records.db")})
        << "no log or shared-memory file left behind";
}

} // namespace
