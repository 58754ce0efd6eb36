// Child process of the crash test: records data points into the database at the given path
// as a flight recorder does, and prints "<n>" after the n-th point is committed, until killed.
#include "services/database/database_service.h"

#include <QCoreApplication>
#include <QDateTime>

#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    DatabaseService db(QString::fromLocal8Bit(argv[1]));
    const QDateTime start = QDateTime::currentDateTime();
    db.createFlightRecord(QStringLiteral("crash"), start, start).waitForFinished();
    std::printf("ready\n");
    std::fflush(stdout);
    for (int n = 0;; ++n) {
        FlightDataPoint p;
        p.timestampMs = start.toMSecsSinceEpoch() + n;
        p.position = QGeoCoordinate(47.0, 8.0);
        p.altitude = n;
        p.flightMode = QStringLiteral("AUTO");
        // The recorder's pair of writes: the flight row, then the point.
        db.updateFlightMetadata(QStringLiteral("crash"), p.timestamp(), n / 1000, n, 0, 0);
        db.saveFlightDataPoint(QStringLiteral("crash"), p).waitForFinished();
        std::printf("%d\n", n);
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
