#pragma once

#include "models/telemetry_data.h"
#include "pages/flight_playback/flight_playback_controller.h"
#include "pages/flight_records/flight_records_controller.h"
#include "states/connection_state.h"

#include <QObject>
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

public:
    explicit FlightRecordsFixture(QObject *parent = nullptr);
    ~FlightRecordsFixture() override;

    // Empties the database.
    Q_INVOKABLE void reset();
    // n flights of 61 s, 999.9 m, the newest last; waits until they are written.
    Q_INVOKABLE void addFlights(int n);
    // One 10 Hz flight of `seconds` circling near Zurich; gives its id.
    Q_INVOKABLE QString addTrackFlight(int seconds);
    // A new controller, started (its first load runs); the previous one is dropped.
    Q_INVOKABLE FlightRecordsController *records();
    Q_INVOKABLE FlightPlaybackController *playback();

    int closes() const { return m_closes; }
    QString lastOpened() const { return m_lastOpened; }

signals:
    void closesChanged();
    void lastOpenedChanged();

private:
    QTemporaryDir m_dir;
    ConnectionState m_link;
    TelemetryData m_data;
    std::unique_ptr<DatabaseService> m_db;
    std::unique_ptr<FlightRecordService> m_recorder;
    std::unique_ptr<FlightRecordsController> m_records;
    std::unique_ptr<FlightPlaybackController> m_playback;
    int m_closes = 0;
    QString m_lastOpened;
    int m_flights = 0;
};
