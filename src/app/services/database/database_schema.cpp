// Opening, creating, upgrading and repairing the flight database file.
#include "database_store.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <string>

using sv::sql::Connection;
using sv::sql::Transaction;

namespace {

constexpr int kSchemaVersion = 4;

struct SchemaObject {
    const char *name;
    const char *sql;
};

// Every table and index of schema version 4, in creation order. Each can run on its own.
constexpr SchemaObject kFlightRecords{"flight_records", R"(CREATE TABLE IF NOT EXISTS flight_records (
    id TEXT PRIMARY KEY,
    name TEXT,
    start_time INTEGER NOT NULL,
    end_time INTEGER NOT NULL,
    duration INTEGER NOT NULL,
    max_altitude REAL NOT NULL,
    max_speed REAL NOT NULL,
    distance REAL NOT NULL,
    start_latitude REAL,
    start_longitude REAL,
    end_latitude REAL,
    end_longitude REAL,
    min_battery INTEGER,
    max_battery INTEGER,
    flight_mode TEXT,
    created_at INTEGER NOT NULL))"};
// The measured quantities of a point may be missing (NULL): a sensor that sends no number
// does not cost the point its position and the other values.
#define SV_FLIGHT_DATA_POINTS_COLUMNS                                                                                  \
    " (id INTEGER PRIMARY KEY AUTOINCREMENT, flight_id TEXT NOT NULL, timestamp INTEGER NOT NULL, "                    \
    "latitude REAL NOT NULL, longitude REAL NOT NULL, altitude REAL, relative_altitude REAL, "                         \
    "ground_speed REAL, air_speed REAL, vertical_speed REAL, heading REAL, pitch REAL, roll REAL, yaw REAL, "          \
    "battery_voltage REAL, battery_current REAL, battery_remaining INTEGER NOT NULL, "                                 \
    "flight_mode TEXT NOT NULL, armed INTEGER NOT NULL, satellite_count INTEGER NOT NULL, "                            \
    "rssi INTEGER NOT NULL, link_quality INTEGER NOT NULL, distance_from_home REAL, "                                  \
    "FOREIGN KEY (flight_id) REFERENCES flight_records (id) ON DELETE CASCADE)"
constexpr SchemaObject kFlightDataPoints{"flight_data_points",
                                         "CREATE TABLE IF NOT EXISTS flight_data_points" SV_FLIGHT_DATA_POINTS_COLUMNS};
// Version 4 made the quantities nullable: the points of an older file move into a new table.
constexpr const char *kPointsUpgrade[] = {
    "CREATE TABLE flight_data_points_v4" SV_FLIGHT_DATA_POINTS_COLUMNS,
    "INSERT INTO flight_data_points_v4 (id, flight_id, timestamp, latitude, longitude, altitude, relative_altitude, "
    "ground_speed, air_speed, vertical_speed, heading, pitch, roll, yaw, battery_voltage, battery_current, "
    "battery_remaining, flight_mode, armed, satellite_count, rssi, link_quality, distance_from_home) "
    "SELECT id, flight_id, timestamp, latitude, longitude, altitude, relative_altitude, ground_speed, air_speed, "
    "vertical_speed, heading, pitch, roll, yaw, battery_voltage, battery_current, battery_remaining, flight_mode, "
    "armed, satellite_count, rssi, link_quality, distance_from_home FROM flight_data_points ORDER BY id",
    "DROP TABLE flight_data_points",
    "ALTER TABLE flight_data_points_v4 RENAME TO flight_data_points",
};
#undef SV_FLIGHT_DATA_POINTS_COLUMNS
constexpr SchemaObject kIdxPointsFlight{"idx_flight_data_points_flight_id",
                                        "CREATE INDEX IF NOT EXISTS idx_flight_data_points_flight_id "
                                        "ON flight_data_points (flight_id)"};
constexpr SchemaObject kIdxPointsTime{"idx_flight_data_points_timestamp",
                                      "CREATE INDEX IF NOT EXISTS idx_flight_data_points_timestamp "
                                      "ON flight_data_points (timestamp)"};
constexpr SchemaObject kSavedWaypoints{"saved_waypoints", R"(CREATE TABLE IF NOT EXISTS saved_waypoints (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    waypoint_count INTEGER NOT NULL,
    created_at INTEGER NOT NULL))"};
constexpr SchemaObject kSavedWaypointItems{"saved_waypoint_items", R"(CREATE TABLE IF NOT EXISTS saved_waypoint_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    waypoint_set_id TEXT NOT NULL,
    sequence_number INTEGER NOT NULL,
    command INTEGER NOT NULL,
    latitude REAL NOT NULL,
    longitude REAL NOT NULL,
    altitude REAL NOT NULL,
    param1 REAL DEFAULT 0,
    param2 REAL DEFAULT 0,
    param3 REAL DEFAULT 0,
    param4 REAL DEFAULT 0,
    current INTEGER DEFAULT 0,
    autocontinue INTEGER DEFAULT 1,
    FOREIGN KEY (waypoint_set_id) REFERENCES saved_waypoints (id) ON DELETE CASCADE))"};
constexpr SchemaObject kSavedParameters{"saved_parameters", R"(CREATE TABLE IF NOT EXISTS saved_parameters (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    parameter_count INTEGER NOT NULL,
    created_at INTEGER NOT NULL))"};
constexpr SchemaObject kSavedParameterItems{"saved_parameter_items",
                                            R"(CREATE TABLE IF NOT EXISTS saved_parameter_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    parameter_set_id TEXT NOT NULL,
    parameter_name TEXT NOT NULL,
    parameter_value REAL NOT NULL,
    parameter_type INTEGER NOT NULL,
    parameter_description TEXT DEFAULT '',
    parameter_min REAL DEFAULT 0,
    parameter_max REAL DEFAULT 0,
    FOREIGN KEY (parameter_set_id) REFERENCES saved_parameters (id) ON DELETE CASCADE))"};
constexpr SchemaObject kIdxWaypointItemsSet{"idx_saved_waypoint_items_set_id",
                                            "CREATE INDEX IF NOT EXISTS idx_saved_waypoint_items_set_id "
                                            "ON saved_waypoint_items (waypoint_set_id)"};
constexpr SchemaObject kIdxWaypointItemsSeq{"idx_saved_waypoint_items_sequence",
                                            "CREATE INDEX IF NOT EXISTS idx_saved_waypoint_items_sequence "
                                            "ON saved_waypoint_items (sequence_number)"};
constexpr SchemaObject kIdxParameterItemsSet{"idx_saved_parameter_items_set_id",
                                             "CREATE INDEX IF NOT EXISTS idx_saved_parameter_items_set_id "
                                             "ON saved_parameter_items (parameter_set_id)"};

// A new file, in this order.
constexpr std::array kAll{kFlightRecords,       kFlightDataPoints,    kIdxPointsFlight,     kIdxPointsTime,
                          kSavedWaypoints,      kSavedWaypointItems,  kSavedParameters,     kSavedParameterItems,
                          kIdxWaypointItemsSet, kIdxWaypointItemsSeq, kIdxParameterItemsSet};
// What version 2 added, then what version 3 added.
constexpr std::array kSince2{kSavedWaypoints, kSavedWaypointItems, kIdxWaypointItemsSet, kIdxWaypointItemsSeq};
constexpr std::array kSince3{kSavedParameters, kSavedParameterItems, kIdxParameterItemsSet};

template <typename List>
void create(Connection &db, const List &objects) {
    for (const SchemaObject &o : objects)
        db.exec(o.sql);
}

// A file made by a later version of the program: read at most, never written.
class NewerFileError : public sv::sql::Error {
public:
    explicit NewerFileError(int version)
        : sv::sql::Error(0, "flight_records.db has schema version " + std::to_string(version) +
                                ", newer than this program's " + std::to_string(kSchemaVersion) +
                                "; the file was left unchanged"),
          m_version(version) {}
    int version() const { return m_version; }

private:
    int m_version;
};

bool tableExists(Connection &db, const char *name) {
    sv::sql::Statement s = db.prepare("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    s.bind(1, QString::fromLatin1(name));
    return s.step();
}

// The folder of the file, or the nearest folder above it that exists, can be written.
bool locationWritable(const QString &path) {
    QFileInfo dir(QFileInfo(path).absolutePath());
    while (!dir.exists() && !dir.isRoot())
        dir = QFileInfo(dir.absolutePath());
    return dir.isDir() && dir.isWritable();
}

} // namespace

std::unique_ptr<Connection> DatabaseStore::openFile() {
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    std::unique_ptr<Connection> db = Connection::open(m_path);
    db->exec("PRAGMA busy_timeout = 5000");
    db->exec("PRAGMA cache_size = -16000"); // 16 MB of pages: an hour of flight stays in memory
    // A file of a later schema is never touched: not even its journal mode is changed.
    if (const int version = db->userVersion(); version > kSchemaVersion)
        throw NewerFileError(version);
    // Every page is read once: a damaged file is found now, not in the middle of a flight.
    if (const QString check = db->queryText("PRAGMA quick_check"); check != QLatin1String("ok"))
        throw sv::sql::Error(SQLITE_CORRUPT, "integrity check failed: " + check.toStdString());
    // WAL with synchronous=NORMAL: a commit is one append to the log, and a killed program
    // loses nothing it wrote. Where WAL is not possible, keep the journal fully synchronous.
    if (db->queryText("PRAGMA journal_mode = WAL").compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
        db->exec("PRAGMA synchronous = NORMAL");
    else
        db->exec("PRAGMA synchronous = FULL");

    Transaction t(*db, Transaction::Mode::Exclusive);
    const int version = db->userVersion();
    if (version > kSchemaVersion)
        throw NewerFileError(version);
    if (version == 0) {
        create(*db, kAll);
    } else if (version < kSchemaVersion) {
        if (version < 2)
            create(*db, kSince2);
        if (version < 3)
            create(*db, kSince3);
        if (tableExists(*db, "flight_data_points")) {
            for (const char *sql : kPointsUpgrade)
                db->exec(sql);
            db->exec(kIdxPointsFlight.sql);
            db->exec(kIdxPointsTime.sql);
        }
    }
    if (version != kSchemaVersion)
        db->exec("PRAGMA user_version = 4");
    t.commit();
    return db;
}

// For reading only. A WAL file in a folder that cannot be written has no shared-memory file
// to read through; it is then read as a file that does not change.
std::unique_ptr<Connection> DatabaseStore::openForReading() {
    auto tryOpen = [this](Connection::Mode mode) {
        std::unique_ptr<Connection> db = Connection::open(m_path, mode);
        db->exec("PRAGMA busy_timeout = 5000");
        db->exec("PRAGMA query_only = 1");
        db->userVersion(); // reads the first page
        db->queryText("SELECT count(*) FROM sqlite_master");
        return db;
    };
    try {
        return tryOpen(Connection::Mode::ReadOnly);
    } catch (const sv::sql::Error &e) {
        if (!e.isWriteRefused())
            throw;
    }
    return tryOpen(Connection::Mode::Immutable);
}

// Renames the file and its side files to "flight_records-damaged-<local date and time>.db"
// beside it (a number added when that name is taken) and gives the new path.
QString DatabaseStore::moveAside() {
    const QFileInfo info(m_path);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target;
    for (int n = 1;; ++n) {
        target =
            info.dir().filePath(info.completeBaseName() + QStringLiteral("-damaged-") + stamp +
                                (n > 1 ? QStringLiteral("-%1").arg(n) : QString()) + QLatin1Char('.') + info.suffix());
        if (!QFileInfo::exists(target) && !QFileInfo::exists(target + QLatin1String("-wal")))
            break;
    }
    if (!QFile::rename(m_path, target))
        throw sv::sql::Error(SQLITE_CORRUPT, "the damaged file could not be moved aside to " + target.toStdString());
    // The log and shared memory belong to the damaged file; a new file must not replay them.
    for (const char *side : {"-wal", "-shm"}) {
        if (QFileInfo::exists(m_path + QLatin1String(side)))
            QFile::rename(m_path + QLatin1String(side), target + QLatin1String(side));
    }
    return target;
}

std::unique_ptr<Connection> DatabaseStore::openAny(DatabaseStatus &status) {
    const bool exists = QFileInfo::exists(m_path);
    const bool writable = locationWritable(m_path) && (!exists || QFileInfo(m_path).isWritable());
    if (!writable) {
        status.off = exists ? DatabaseStatus::Off::ReadOnlyLocation : DatabaseStatus::Off::NoLocation;
        if (!exists) {
            status.access = DatabaseStatus::Access::Unavailable;
            return nullptr;
        }
        status.access = DatabaseStatus::Access::ReadOnly;
        return openForReading();
    }
    try {
        std::unique_ptr<Connection> db = openFile();
        status.access = DatabaseStatus::Access::ReadWrite;
        return db;
    } catch (const NewerFileError &e) {
        status.off = DatabaseStatus::Off::NewerFile;
        status.fileVersion = e.version();
        try {
            std::unique_ptr<Connection> db = openForReading();
            status.access = DatabaseStatus::Access::ReadOnly;
            return db;
        } catch (const sv::sql::Error &) {
            status.access = DatabaseStatus::Access::Unavailable;
            return nullptr;
        }
    } catch (const sv::sql::Error &e) {
        if (exists && e.isDamage()) {
            status.movedAside = moveAside();
            std::unique_ptr<Connection> db = openFile();
            status.access = DatabaseStatus::Access::ReadWrite;
            return db;
        }
        // Permissions the checks above cannot see (an ACL, a file system mounted read-only
        // under a writable-looking folder).
        if (exists && e.isWriteRefused()) {
            status.off = DatabaseStatus::Off::ReadOnlyLocation;
            status.access = DatabaseStatus::Access::ReadOnly;
            return openForReading();
        }
        throw;
    }
}

void DatabaseStore::init() {
    if (m_initialized)
        return;
    DatabaseStatus status;
    try {
        m_db = openAny(status); // a failure closes the half-open connection with the transaction undone
    } catch (const std::exception &e) {
        DatabaseStatus failed;
        failed.error = QString::fromUtf8(e.what());
        m_status = failed;
        if (onOpenResult)
            onOpenResult(failed);
        throw;
    }
    m_initialized = true;
    ++m_openCount;
    m_status = status;
    if (onOpenResult)
        onOpenResult(status);
}

void DatabaseStore::checkWritable() const {
    if (m_status.access == DatabaseStatus::Access::ReadOnly || m_status.access == DatabaseStatus::Access::Unavailable)
        throw sv::sql::Error(SQLITE_READONLY, "the flight database cannot be written: recording is off");
    if (simulateFullDisk.load())
        throw sv::sql::Error(SQLITE_FULL, "database or disk is full");
}

void DatabaseStore::ensureInitialized() {
    init();
    if (m_db && m_status.canWrite())
        repair();
}

// Creates whatever table or index of the schema is missing, each on its own; errors are left
// to the operation that follows.
void DatabaseStore::repair() {
    try {
        int present = 0;
        {
            sv::sql::StatementLease q = m_db->cached(
                "SELECT count(*) FROM sqlite_master WHERE name IN ('flight_records', 'flight_data_points', "
                "'idx_flight_data_points_flight_id', 'idx_flight_data_points_timestamp', 'saved_waypoints', "
                "'saved_waypoint_items', 'saved_parameters', 'saved_parameter_items', "
                "'idx_saved_waypoint_items_set_id', 'idx_saved_waypoint_items_sequence', "
                "'idx_saved_parameter_items_set_id')");
            if (q->step())
                present = static_cast<int>(q->int64(0));
        }
        if (present == static_cast<int>(kAll.size()))
            return;
        Transaction t(*m_db, Transaction::Mode::Immediate);
        create(*m_db, kAll);
        t.commit();
    } catch (const std::exception &) {
    }
}
