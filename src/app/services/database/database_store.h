#pragma once

#include "models/flight_record.h"
#include "models/parameter.h"
#include "models/saved_sets.h"
#include "models/waypoint/waypoint.h"

#include <sqlite/sqlite_db.h>

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The worker side of DatabaseService: the connection and every statement. Used only on the
// service's worker thread, one call at a time. Errors throw sv::sql::Error.
class DatabaseStore {
public:
    explicit DatabaseStore(QString path) : m_path(std::move(path)) {}

    // Told (on the worker thread) when an open succeeds or fails.
    std::function<void(const QString &error)> onOpenResult;

    // Opens, creates or upgrades the file unless that already happened.
    void init();
    // init(), then the repair of missing tables when a connection is open.
    void ensureInitialized();
    void close() { m_db.reset(); }
    sv::sql::Connection *db() const { return m_db.get(); }
    bool initialized() const { return m_initialized; }
    int openCount() const { return m_openCount; }

    // Flights.
    void createFlightRecord(const QString &id, const QString &name, qint64 startMs, qint64 endMs, qint64 nowMs);
    void saveFlightDataPoint(const QString &flightId, const FlightDataPoint &p);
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
    void repair();
    QList<SavedSetEntry> setEntries(const char *sql);

    QString m_path;
    std::unique_ptr<sv::sql::Connection> m_db;
    bool m_initialized = false;
    int m_openCount = 0;
};
