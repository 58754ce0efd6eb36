#pragma once

#include "models/telemetry_writer.h"
#include "pages/flight_playback/flight_playback_controller.h"
#include "pages/flight_records/flight_records_controller.h"
#include "states/connection_state.h"

#include <QObject>
#include <QSize>
#include <QTemporaryDir>

#include <memory>

class DatabaseService;
class FlightRecordService;

// The flight records and playback pages' surroundings for Qt Quick tests and the look-by-eye
// harness: a recorder on a database in a temporary folder, flights written straight into it, and
// fresh controllers the tests hand to the views.
// QML: `import Skyvane.Test` and the singleton FlightRecordsFixture.
class FlightRecordsFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(int closes READ closes NOTIFY closesChanged)
    Q_PROPERTY(QString lastOpened READ lastOpened NOTIFY lastOpenedChanged)
    // The harness window's size: SKYVANE_HARNESS_SIZE ("1024x700"), 1200x740 without it.
    Q_PROPERTY(QSize harnessSize READ harnessSize CONSTANT)

public:
    explicit FlightRecordsFixture(QObject *parent = nullptr);
    ~FlightRecordsFixture() override;

    // Empties the database.
    Q_INVOKABLE void reset();
    // n flights of 61 s, 999.9 m, the newest last; waits until they are written.
    Q_INVOKABLE void addFlights(int n);
    // One 10 Hz flight of `seconds` circling near Zurich; gives its id. With missingQuantities its
    // air speed, pitch and vertical speed are missing in every point (a plane without those
    // sensors).
    Q_INVOKABLE QString addTrackFlight(int seconds, bool missingQuantities = false);
    // Starts over on a file a newer version of the program made (two flights in it), or on a
    // damaged file; the database opens at once, so its notices and toasts are there.
    Q_INVOKABLE void openNewerFile();
    Q_INVOKABLE void openDamagedFile();
    // A connection recorded while writes fail as on a full disk, for `seconds` of samples (real
    // time); then writing works again and the recorder writes what it held at its next try.
    Q_INVOKABLE void recordOnFullDisk();
    Q_INVOKABLE void freeDisk();
    // A new controller, started (its first load runs); the previous one is dropped.
    Q_INVOKABLE FlightRecordsController *records();
    Q_INVOKABLE FlightPlaybackController *playback();

    static QSize harnessSize();
    int closes() const { return m_closes; }
    QString lastOpened() const { return m_lastOpened; }

signals:
    void closesChanged();
    void lastOpenedChanged();

private:
    void openAt(const QString &path);

    QTemporaryDir m_dir;
    ConnectionState m_link;
    TelemetryWriter m_writer;
    TelemetryData &m_data = m_writer.data();
    std::unique_ptr<DatabaseService> m_db;
    std::unique_ptr<FlightRecordService> m_recorder;
    std::unique_ptr<FlightRecordsController> m_records;
    std::unique_ptr<FlightPlaybackController> m_playback;
    int m_closes = 0;
    QString m_lastOpened;
    int m_flights = 0;
};
