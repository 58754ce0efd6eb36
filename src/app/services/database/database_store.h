#pragma once

#include "models/flight_record.h"
#include "models/parameter.h"
#include "models/saved_sets.h"
#include "models/waypoint/waypoint.h"

#include <sqlite/sqlite_db.h>

#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// How the flight database could be opened, and why nothing can be recorded when that is so.
struct DatabaseStatus {
    enum class Access {
        Unopened, // not yet, or the last try failed for a passing reason (busy, disk full)
        ReadWrite,
        ReadOnly,    // the flights can be read, nothing can be written
        Unavailable, // there is no file that could be read, and none can be made
    };
    // Why writing is off (None when it is not).
    enum class Off {
        None,
        ReadOnlyLocation, // the file or its folder cannot be written
        NewerFile,        // a later version of the program made the file; it is left as it is
        NoLocation,       // the folder for the file cannot be made or written
    };
    Access access = Access::Unopened;
    Off off = Off::None;
    int fileVersion = 0; // the schema version of a newer file
    QString movedAside;  // where a damaged file was moved to when it was opened
    QString error;       // why the last open failed, empty when it did not

    bool canWrite() const { return access == Access::ReadWrite; }
};

// The points of flights that could not be written when they were taken, each with its flight.
struct PendingFlightPoint {
    QString flightId;
    FlightDataPoint point;
};

// The worker side of DatabaseService: the connection and every statement. Used only on the
// service's worker thread, one call at a time. Errors throw sv::sql::Error.
class DatabaseStore {
public:
    explicit DatabaseStore(QString path) : m_path(std::move(path)) {}

    // Told (on the worker thread) when an open succeeds or fails.
    std::function<void(const DatabaseStatus &status)> onOpenResult;

    // Opens, creates or upgrades the file unless that already happened. A damaged file is
    // moved aside and a new one started; a file that cannot be written (read-only location, a
    // newer program's file) is opened for reading only.
    void init();
    // init(), then the repair of missing tables when the file can be written.
    void ensureInitialized();
    void close() { m_db.reset(); }
    sv::sql::Connection *db() const { return m_db.get(); }
    bool initialized() const { return m_initialized; }
    int openCount() const { return m_openCount; }
    const DatabaseStatus &status() const { return m_status; }
    // Throws unless the file is open for writing (or not opened yet, when the statement's own
    // error will tell). Also where a test makes every write fail as on a full disk.
    void checkWritable() const;
    std::atomic<bool> simulateFullDisk{false};

    // Flights.
    void createFlightRecord(const QString &id, const QString &name, qint64 startMs, qint64 endMs, qint64 nowMs);
    void saveFlightDataPoint(const QString &flightId, const FlightDataPoint &p);
    // Several points, of one flight or more, in one transaction: all are written or none.
    void saveFlightDataPoints(const QList<PendingFlightPoint> &points);
    void updateFlightMetadata(const QString &id, qint64 endMs, int duration, double maxAltitude, double maxSpeed,
                              double distance);
    QList<FlightRecord> getAllFlightRecords();
    std::optional<FlightRecord> getFlightRecord(const QString &id);
    void deleteFlightRecord(const QString &id);
    FlightRecordPage getFlightRecordSummaries(int offset, int limit);

    // Saved sets (altitudes already above home).
    void saveWaypointSet(const QString &id, const QString &name, const QList<Waypoint> &items, qint64 nowMs);
    QList<SavedSetEntry> getSavedWaypointSets();
    QList<SavedWaypointItem> loadWaypointSet(const QString &setId);
    void deleteSavedWaypointSet(const QString &setId);
    bool isWaypointSetNameExists(const QString &name);
    void saveParameterSet(const QString &id, const QString &name, const QList<Parameter> &parameters, qint64 nowMs);
    QList<SavedSetEntry> getSavedParameterSets();
    QList<SavedParameterItem> loadParameterSet(const QString &setId);
    void deleteSavedParameterSet(const QString &setId);
    bool isParameterSetNameExists(const QString &name);

    // "2025-03-07 09:05" in local time, year unpadded.
    static QString savedTimeText(qint64 ms);

private:
    std::unique_ptr<sv::sql::Connection> openFile();
    std::unique_ptr<sv::sql::Connection> openAny(DatabaseStatus &status);
    std::unique_ptr<sv::sql::Connection> openForReading();
    QString moveAside();
    void insertPoint(const QString &flightId, const FlightDataPoint &p);
    void repair();
    QList<SavedSetEntry> setEntries(const char *sql);

    QString m_path;
    std::unique_ptr<sv::sql::Connection> m_db;
    bool m_initialized = false;
    int m_openCount = 0;
    DatabaseStatus m_status;
};
