// Opening, creating, upgrading and repairing the flight database file.
#include "database_store.h"

#include <QDir>
#include <QFileInfo>

#include <array>
#include <string>

using sv::sql::Connection;
using sv::sql::Transaction;

namespace {

constexpr int kSchemaVersion = 3;

struct SchemaObject {
    const char *name;
    const char *sql;
};

// Every table and index of schema version 3, in creation order. Each can run on its own.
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
constexpr SchemaObject kFlightDataPoints{"flight_data_points", R"(CREATE TABLE IF NOT EXISTS flight_data_points (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    flight_id TEXT NOT NULL,
    timestamp INTEGER NOT NULL,
    latitude REAL NOT NULL,
    longitude REAL NOT NULL,
    altitude REAL NOT NULL,
    relative_altitude REAL NOT NULL,
    ground_speed REAL NOT NULL,
    air_speed REAL NOT NULL,
    vertical_speed REAL NOT NULL,
    heading REAL NOT NULL,
    pitch REAL NOT NULL,
    roll REAL NOT NULL,
    yaw REAL NOT NULL,
    battery_voltage REAL NOT NULL,
    battery_current REAL NOT NULL,
    battery_remaining INTEGER NOT NULL,
    flight_mode TEXT NOT NULL,
    armed INTEGER NOT NULL,
    satellite_count INTEGER NOT NULL,
    rssi INTEGER NOT NULL,
    link_quality INTEGER NOT NULL,
    distance_from_home REAL NOT NULL,
    FOREIGN KEY (flight_id) REFERENCES flight_records (id) ON DELETE CASCADE))"};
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
constexpr std::array kAll{kFlightRecords,     kFlightDataPoints,    kIdxPointsFlight,     kIdxPointsTime,
                          kSavedWaypoints,    kSavedWaypointItems,  kSavedParameters,     kSavedParameterItems,
                          kIdxWaypointItemsSet, kIdxWaypointItemsSeq, kIdxParameterItemsSet};
// What version 2 added, then what version 3 added.
constexpr std::array kSince2{kSavedWaypoints, kSavedWaypointItems, kIdxWaypointItemsSet, kIdxWaypointItemsSeq};
constexpr std::array kSince3{kSavedParameters, kSavedParameterItems, kIdxParameterItemsSet};

template <typename List>
void create(Connection &db, const List &objects) {
    for (const SchemaObject &o : objects)
        db.exec(o.sql);
}

[[noreturn]] void refuseNewer(int version) {
    throw sv::sql::Error(0, "flight_records.db has schema version " + std::to_string(version) +
                                ", newer than this program's " + std::to_string(kSchemaVersion) +
                                "; the file was left unchanged");
}

} // namespace

std::unique_ptr<Connection> DatabaseStore::openFile() {
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    std::unique_ptr<Connection> db = Connection::open(m_path);
    db->exec("PRAGMA busy_timeout = 5000");
    db->exec("PRAGMA cache_size = -16000"); // 16 MB of pages: an hour of flight stays in memory
    // A file of a later schema is never touched: not even its journal mode is changed.
    if (const int version = db->userVersion(); version > kSchemaVersion)
        refuseNewer(version);
    // WAL with synchronous=NORMAL: a commit is one append to the log, and a killed program
    // loses nothing it wrote. Where WAL is not possible, keep the journal fully synchronous.
    if (db->queryText("PRAGMA journal_mode = WAL").compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0)
        db->exec("PRAGMA synchronous = NORMAL");
    else
        db->exec("PRAGMA synchronous = FULL");

    Transaction t(*db, Transaction::Mode::Exclusive);
    const int version = db->userVersion();
    if (version > kSchemaVersion)
        refuseNewer(version);
    if (version == 0) {
        create(*db, kAll);
    } else if (version < kSchemaVersion) {
        if (version < 2)
            create(*db, kSince2);
        create(*db, kSince3);
    }
    if (version != kSchemaVersion)
        db->exec("PRAGMA user_version = 3");
    t.commit();
    return db;
}

void DatabaseStore::init() {
    if (m_initialized)
        return;
    try {
        m_db = openFile(); // a failure closes the half-open connection with the transaction undone
        m_initialized = true;
        ++m_openCount;
    } catch (const std::exception &e) {
        if (onOpenResult)
            onOpenResult(QString::fromUtf8(e.what()));
        throw;
    }
    if (onOpenResult)
        onOpenResult(QString());
}

void DatabaseStore::ensureInitialized() {
    init();
    if (m_db)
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
