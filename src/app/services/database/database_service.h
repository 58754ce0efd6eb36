#pragma once

#include "models/flight_record.h"
#include "models/parameter.h"
#include "models/saved_sets.h"
#include "models/waypoint/waypoint.h"

#include <reactive/observable.h>
#include <sqlite/serial_worker.h>

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

#include "services/database/database_store.h"

// The one SQLite database of the system, "flight_records.db" in the per-user data folder's
// "databases" directory: recorded flights with their data points, saved waypoint sets and saved
// parameter sets. Schema version 4, WAL journal with synchronous=NORMAL, so a crash or a kill of
// the program loses nothing that was written and never the file.
//
// Opening checks the file: a damaged one is moved aside under a dated name and a new one
// started; one that cannot be written (a read-only folder, a file of a newer version of the
// program) is read only, so its flights still show, and recording is off; the user is told.
//
// Every operation runs on one background connection, one at a time, in the order the calls
// were made, and answers through its future (on failure, the database layer's error as the
// future's exception). Each first opens the file when that has not happened yet and repairs
// missing tables. After onClose, reads give empty results and writes do nothing.
class DatabaseService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isInitialized READ isInitialized NOTIFY isInitializedChanged)
    Q_PROPERTY(QString openError READ openError NOTIFY openErrorChanged)
    // Why nothing can be recorded, in the current language; empty while recording works.
    Q_PROPERTY(QString recordingOffText READ recordingOffText NOTIFY statusChanged)
    // What happened to a damaged file at the open, in the current language; empty when nothing.
    Q_PROPERTY(QString movedAsideText READ movedAsideText NOTIFY statusChanged)

public:
    static constexpr int kSchemaVersion = 4;
    static QString fileName() { return QStringLiteral("flight_records.db"); }
    // <per-user data folder>/databases/flight_records.db
    static QString defaultPath();

    explicit DatabaseService(QString path = defaultPath());
    ~DatabaseService() override;

    // Starts opening the file without waiting; a failure is logged and kept in openError. When
    // the open ends with recording off or a damaged file moved aside, the user is told.
    void onStart();
    // Closes the connection after the work already asked for.
    void onClose();

    bool isInitialized() const { return m_isInitialized; }
    // Why the last open failed (empty once open).
    QString openError() const { return m_openError; }
    QString path() const { return m_path; }
    const DatabaseStatus &status() const { return m_status; }
    QString recordingOffText() const;
    QString movedAsideText() const;

    // Opens, creates or upgrades the file once; later calls wait for the same connection.
    QFuture<void> init();

    // Flights.
    QFuture<void> createFlightRecord(const QString &id, const QDateTime &startTime, const QDateTime &endTime);
    QFuture<void> saveFlightDataPoint(const QString &flightId, const FlightDataPoint &point);
    // Points held back while writing failed: all in one transaction, or none.
    QFuture<void> saveFlightDataPoints(const QList<PendingFlightPoint> &points);
    QFuture<void> updateFlightMetadata(const QString &id, const QDateTime &endTime, int duration, double maxAltitude,
                                       double maxSpeed, double distance);
    // Every flight, newest first, each with its points oldest first.
    QFuture<QList<FlightRecord>> getAllFlightRecords();
    QFuture<std::optional<FlightRecord>> getFlightRecord(const QString &id);
    // Deletes the flight and its data points together.
    QFuture<void> deleteFlightRecord(const QString &id);
    // Summaries newest first from `offset` (at most `limit`, all when negative) and the number
    // of flights, in one query.
    QFuture<FlightRecordPage> getFlightRecordSummaries(int offset = 0, int limit = -1);

    // Saved waypoint sets. Sets keep altitudes above home: items above sea level are turned
    // with the home altitude (m above sea level, as the mission download reported it); a save
    // that cannot keep an item's reference fails with a message naming the item.
    QFuture<void> saveWaypointSet(const QString &id, const QString &name, const QList<Waypoint> &waypoints,
                                  std::optional<double> homeAltitude = std::nullopt);
    QFuture<QList<SavedSetEntry>> getSavedWaypointSets();
    QFuture<QList<SavedWaypointItem>> loadWaypointSet(const QString &setId);
    QFuture<void> deleteSavedWaypointSet(const QString &setId);
    QFuture<bool> isWaypointSetNameExists(const QString &name);

    // Saved parameter sets.
    QFuture<void> saveParameterSet(const QString &id, const QString &name, const QList<Parameter> &parameters);
    QFuture<QList<SavedSetEntry>> getSavedParameterSets();
    // Items ordered by name, byte-wise (upper case first).
    QFuture<QList<SavedParameterItem>> loadParameterSet(const QString &setId);
    QFuture<void> deleteSavedParameterSet(const QString &setId);
    QFuture<bool> isParameterSetNameExists(const QString &name);

    // Fresh set ids in the callers' forms: the save time in ms ("1741331100000") and
    // "param_<ms>_<0..999>". The ms part never repeats within a run, so two saves in the same
    // millisecond never share an id.
    static QString newWaypointSetId();
    static QString newParameterSetId();

    // Blocks until every operation asked for so far has run (tests, benchmarks, shutdown).
    void waitForIdle();
    // How many connections were opened (tests: overlapping first calls share one).
    int openCount() const;
    // Tests: every write fails as on a full disk ("database or disk is full") until turned off.
    void simulateFullDisk(bool on);

signals:
    void isInitializedChanged();
    void openErrorChanged();
    void statusChanged();

private:
    template <typename T, typename Fn>
    QFuture<T> submit(Fn fn);
    template <typename T, typename Fn>
    QFuture<T> op(Fn fn);
    template <typename Fn>
    QFuture<void> write(Fn fn);
    template <typename T>
    static QFuture<T> failed(std::exception_ptr error);
    void setIsInitialized(bool v);
    void setOpenError(const QString &v);
    void takeStatus(const DatabaseStatus &status);

    QString m_path;
    std::shared_ptr<DatabaseStore> m_store;
    sv::Observable<bool> m_isInitialized{false};
    sv::Observable<QString> m_openError{QString()};
    DatabaseStatus m_status;
    // Last: destroyed first, so queued work finishes while the store is still there.
    std::unique_ptr<sv::sql::SerialWorker> m_worker;
};
