/*
 * Builds a recorder and a database in a temporary folder, fills them with made-up flights and
 * hands page controllers on that recorder to QML. Whatever needs a new database goes through
 * openAt(), which takes the old objects down and builds new ones on the given path. The link and
 * the telemetry record belong to the fixture and outlive those rebuilds. Writes are queued on the
 * database, so the methods that add flights wait for it to go idle before they return.
 */
#include "flight_records_fixture.h"

#include "services/database/database_service.h"
#include "services/flight_record/flight_record_service.h"
#include "support/map_tiles.h"
#include "utils/storage_util.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJSEngine>

#include <cmath>

FlightRecordsFixture::FlightRecordsFixture(QObject *parent) : QObject(parent) {
    // The harness looks at the map with tiles from the loopback tile server.
    testenv::mapTilesFrom(qEnvironmentVariable("SKYVANE_TILE_URL"));
    reset();
}

FlightRecordsFixture::~FlightRecordsFixture() {
    m_playback.reset();
    m_records.reset();
    m_recorder.reset();
    m_db.reset();
}

QSize FlightRecordsFixture::harnessSize() {
    const QStringList wh = qEnvironmentVariable("SKYVANE_HARNESS_SIZE").split(QLatin1Char('x'));
    // Both parts must be positive numbers: "1024x700" gives 1024 by 700, while "1024", "0x700" or
    // an unset variable falls through to the default size.
    if (wh.size() == 2 && wh[0].toInt() > 0 && wh[1].toInt() > 0)
        return QSize(wh[0].toInt(), wh[1].toInt());
    return QSize(1200, 740);
}

void FlightRecordsFixture::reset() {
    // The old file is left alone and a new numbered folder is used, so nothing has to be deleted.
    // The same counter numbers the track flights, so the numbers have gaps but do not repeat.
    openAt(m_dir.filePath(QStringLiteral("flights-%1/flight_records.db").arg(++m_flights)));
}

void FlightRecordsFixture::openAt(const QString &path) {
    // Users go before what they use: the controllers hold the recorder, and the recorder holds a
    // reference to the database.
    m_playback.reset();
    m_records.reset();
    m_recorder.reset();
    m_db.reset();
    // The link outlives the recorder, so a connection left up by recordOnFullDisk() would
    // otherwise carry over to the next one.
    m_link.setIsConnected(false);
    m_db = std::make_unique<DatabaseService>(path);
    m_recorder = std::make_unique<FlightRecordService>(m_link, m_data, *m_db);
}

void FlightRecordsFixture::openNewerFile() {
    reset();
    addFlights(2);
    const QString path = m_db->path();
    // Moving to another path drops the database service on the first file, so the version is
    // changed while that service is gone. The last openAt() then meets a file that already says
    // version 5.
    openAt(m_dir.filePath(QStringLiteral("unused-%1.db").arg(++m_flights)));
    sv::sql::Connection::open(path)->exec("PRAGMA user_version = 5");
    openAt(path);
    m_db->init().waitForFinished();
}

void FlightRecordsFixture::openDamagedFile() {
    const QString path = m_dir.filePath(QStringLiteral("flights-%1/flight_records.db").arg(++m_flights));
    // QFile creates a file but not its folder, so the folder has to be there first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // 4096 bytes of 'x' have no SQLite header, so the file exists but cannot be read as a
    // database.
    f.write(QByteArray(4096, 'x'));
    f.close();
    openAt(path);
    m_db->init().waitForFinished();
}

void FlightRecordsFixture::recordOnFullDisk() {
    m_recorder->onStart(); // now listening to the link and the position
    const QFuture<void> cleanup = m_recorder->startupCleanup();
    // Database work and the event loop take turns here, because blocking on the future would keep
    // this thread from running any step that comes back to it as an event.
    while (!cleanup.isFinished()) {
        m_db->waitForIdle();
        QCoreApplication::processEvents();
    }
    m_link.setIsConnected(true);
    m_db->waitForIdle();
    QCoreApplication::processEvents();
    // The disk fills up only after the work queued by the new connection has been waited for, so
    // the failures begin with the samples below.
    m_db->simulateFullDisk(true);
    for (int i = 0; i < 20; ++i) {
        m_writer.setSatelliteCount(12);
        m_writer.updatePosition(QGeoCoordinate(47.397 + i * 0.0001, 8.545));
        m_db->waitForIdle();
        QCoreApplication::processEvents();
    }
}

void FlightRecordsFixture::freeDisk() { m_db->simulateFullDisk(false); }

void FlightRecordsFixture::addFlights(int n) {
    const QDateTime base = QDateTime(QDate(2026, 12, 1), QTime(9, 0));
    for (int i = 1; i <= n; ++i) {
        const QString id = QStringLiteral("flight-%1").arg(i);
        // Flight 2 starts 7400 s after 9:00, at 11:03:20, and lasts 122 s. The ids begin at
        // flight-1 on each call, so a second call on the same database uses them again.
        const QDateTime start = base.addSecs(i * 3700);
        m_db->createFlightRecord(id, start, start);
        m_db->updateFlightMetadata(id, start.addSecs(61 * i), 61 * i, 12.5 * i, 30.25 + i, 999.9 * i);
    }
    m_db->waitForIdle();
}

QString FlightRecordsFixture::addTrackFlight(int seconds, bool missingQuantities) {
    const QString id = QStringLiteral("track-%1").arg(++m_flights);
    const QDateTime start = QDateTime(QDate(2026, 12, 16), QTime(14, 30));
    m_db->createFlightRecord(id, start, start);
    const int n = seconds * 10;
    for (int i = 0; i < n; ++i) {
        // The angle goes once around over the whole flight. A 60 s flight has 600 points; point
        // 150 is a quarter turn on, at latitude 47.401 and longitude 8.551, heading 180.
        const double a = 2 * M_PI * i / n;
        FlightDataPoint p;
        p.timestampMs = start.toMSecsSinceEpoch() + i * 100;
        p.position = QGeoCoordinate(47.397 + 0.004 * std::sin(a), 8.545 + 0.006 * (1 - std::cos(a)));
        p.altitude = 500 + 60 * std::sin(a / 2);
        // Half the angle makes the height climb from 0 to 60 at mid-flight and sink back, instead
        // of going below the start.
        p.relativeAltitude = 60 * std::sin(a / 2);
        p.groundSpeed = 52 + 4 * std::sin(3 * a);
        p.airSpeed = 55 + 3 * std::cos(3 * a);
        p.heading = std::fmod(90 + a * 180 / M_PI, 360);
        p.pitch = 2.5;
        p.roll = -12.4;
        p.batteryVoltage = 16.4 - 1.2 * i / n;
        p.batteryCurrent = 11.25;
        // This is integer division, so the charge falls in whole steps: with 600 points, point 5
        // still has 95 and point 300 has 65.
        p.batteryRemaining = 95 - 60 * i / n;
        p.armed = true;
        p.satelliteCount = 14;
        p.rssi = 72;
        p.linkQuality = 96;
        p.verticalSpeed = 0.8;
        // NaN stands for a quantity that was not measured; a zero would look like a real reading.
        if (missingQuantities)
            p.airSpeed = p.pitch = p.verticalSpeed = std::nan("");
        m_db->saveFlightDataPoint(id, p);
    }
    m_db->updateFlightMetadata(id, start.addSecs(seconds), seconds, 60, 56, 2480.4);
    m_db->waitForIdle();
    return id;
}

FlightRecordsController *FlightRecordsFixture::records() {
    m_records =
        std::make_unique<FlightRecordsController>(m_recorder.get(), [this](const QString &, const QVariant &argument) {
            m_lastOpened = argument.toString();
            emit lastOpenedChanged();
        });
    m_records->onStart();
    // An object without a parent that an invokable method returns would pass to the QML engine,
    // whose garbage collector could delete it under the unique_ptr.
    QJSEngine::setObjectOwnership(m_records.get(), QJSEngine::CppOwnership);
    return m_records.get();
}

FlightPlaybackController *FlightRecordsFixture::playback() {
    // The old controller goes before the new one is built, so the recorder has one playback
    // controller at a time. records() builds the new one first.
    m_playback.reset();
    m_playback = std::make_unique<FlightPlaybackController>(m_recorder.get(), [this] {
        ++m_closes;
        emit closesChanged();
    });
    m_playback->onStart();
    QJSEngine::setObjectOwnership(m_playback.get(), QJSEngine::CppOwnership);
    return m_playback.get();
}
