#pragma once

#include "models/flight_record.h"

#include "services/database/database_store.h"

#include <reactive/observable.h>
#include <reactive/observable_list.h>
#include <reactive/scheduler.h>

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QString>

#include <map>
#include <optional>

class ConnectionState;
class DatabaseService;
class TelemetryData;

// The running state of the flight being recorded.
struct ActiveFlightMeta {
    QString id;
    QDateTime startTime;
    QDateTime lastSampleTime;
    int duration = 0;       // whole seconds from startTime to lastSampleTime
    double maxAltitude = 0; // highest altitude above home, m
    double maxSpeed = 0;    // highest ground speed, record's unit
    double distance = 0;    // m flown: the sum of the unrounded legs
    std::optional<FlightDataPoint> lastPoint;
};

// Records every connected period of the vehicle link as one flight in the flight database:
// the flight's row is created when the link comes up, every accepted change of the vehicle
// position stores a data point and refreshes the flight's statistics, and the flight is
// completed when the link goes down. Also holds the paged list of flight summaries shown by
// the flight records list and hands whole flights to playback.
//
// Everything runs on the event loop. The writes of one sample (the flight row, then the point)
// are issued at once and run in that order. When writing fails (a full disk), the user is told
// once; the flight goes on in memory (its row and up to kHeldPointLimit points, the oldest
// dropped beyond that), writing is tried again every kRetryMs, and once it works everything
// held is written and the user is told again. When the database cannot record at all (read
// only, a newer file), a connection is not recorded and the user is told why.
class FlightRecordService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY hasMoreChanged)

public:
    static constexpr int kPageSize = 20;
    // An hour at 10 samples a second, some 7 MB.
    static constexpr int kHeldPointLimit = 36'000;
    static constexpr int kRetryMs = 5'000;

    FlightRecordService(ConnectionState &connectionState, TelemetryData &telemetry, DatabaseService &database);
    ~FlightRecordService() override;

    // Installs the link and position listeners and starts removing the flights of no duration
    // left by earlier runs.
    void onStart();
    // Completes a running flight.
    void onClose();

    // A sample is taken only with a valid position away from (0, 0) and more than 3 satellites.
    static bool isAcceptable(const QGeoCoordinate &position, int satelliteCount);

    // Each gives a future that finishes (on this object's thread) when its work is done.
    QFuture<void> startRecording();
    QFuture<void> stopRecording();
    // Page 0 starts the list again; a page past the end only clears hasMore. A read error fails
    // the future.
    QFuture<void> loadFlightRecordsPage(int page);
    QFuture<void> reloadRecords() { return loadFlightRecordsPage(0); }
    QFuture<void> loadNextPage();
    // The whole flight with its points, or none when it is missing; a flight that cannot be
    // read (damaged pages) fails the future with the database's error.
    QFuture<std::optional<FlightRecord>> loadFullRecord(const QString &id);
    // Removes the flight and its summary; an error fails the future and keeps the list.
    QFuture<void> deleteFlightRecord(const QString &id);

    DatabaseService &database() const { return m_database; }
    bool isRecording() const { return m_isRecording; }
    const std::optional<ActiveFlightMeta> &activeFlight() const { return m_activeFlight; }
    const sv::ObservableList<FlightRecordSummary> &records() const { return m_records; }
    int currentPage() const { return m_currentPage; }
    bool hasMore() const { return m_hasMore; }

    // Finishes when the clean-up started by onStart has ended (tests).
    QFuture<void> startupCleanup() const { return m_cleanup; }

    // Writing failed and has not worked again yet.
    bool isWriteFailing() const { return m_writeFailing; }
    // Points taken but not written yet.
    int heldPointCount() const { return static_cast<int>(m_heldPoints.size()); }
    void setHeldPointLimit(int limit) { m_heldPointLimit = limit; } // tests

signals:
    void isRecordingChanged();
    void activeFlightChanged();
    void hasMoreChanged();

private:
    void setIsRecording(bool v);
    void setHasMore(bool v);
    void onPositionChanged();
    void updateStatistics(const FlightDataPoint &point);
    void updateFlightMetadata(const ActiveFlightMeta &meta);
    void saveDataPoint(const FlightDataPoint &point);
    FlightDataPoint sampleNow(qint64 nowMs) const;
    QFuture<void> deleteZeroDurationRecords();
    void putSummary(const FlightRecordSummary &summary);

    // The flight row's values as the recorder last wrote them.
    struct RowUpdate {
        QDateTime end;
        int duration = 0;
        double maxAltitude = 0, maxSpeed = 0, distance = 0;
    };
    static RowUpdate rowUpdateOf(const ActiveFlightMeta &meta);
    // A flight row whose creation or latest update is still to be written.
    struct PendingRow {
        std::optional<QDateTime> createAt; // the row itself is missing: its start time
        std::optional<RowUpdate> update;
    };
    QFuture<void> writeRowUpdate(const QString &id, const RowUpdate &u);
    void holdPoint(const QString &flightId, const FlightDataPoint &point);
    void holdRowUpdate(const QString &id, const RowUpdate &u);
    void writeFailed(const QString &error);
    void retryWrites();

    ConnectionState &m_connectionState;
    TelemetryData &m_telemetry;
    DatabaseService &m_database;

    std::optional<ActiveFlightMeta> m_activeFlight;
    sv::Observable<bool> m_isRecording{false};
    // The link went down while the flight's row was still being created.
    bool m_stopWhenStarted = false;
    sv::ObservableList<FlightRecordSummary> m_records;
    int m_currentPage = 0;
    sv::Observable<bool> m_hasMore{true};
    QFuture<void> m_cleanup;

    // Writing failed; what could not be written waits here for the next try.
    bool m_writeFailing = false;
    bool m_retrying = false;
    std::map<QString, PendingRow> m_pendingRows;
    QList<PendingFlightPoint> m_heldPoints; // in time order
    int m_heldPointLimit = kHeldPointLimit;
    int m_droppedPoints = 0;
    sv::TimerHandle m_retryTimer;
};
