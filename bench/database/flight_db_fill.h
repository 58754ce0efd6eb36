/*
 * Supplies data in two independent ways: a point built in memory for code that takes a
 * FlightDataPoint, and rows inserted with SQL into a database file. The SQL side creates no
 * tables, so the schema has to exist first; the benchmarks run DatabaseService::init() on the file
 * before filling it. Flights are named flight-0, flight-1 and so on, and readers look them up by
 * these ids.
 */
#pragma once

// Flight databases for the benchmarks: a realistic sample and flights written straight through
// one transaction (the set-up of a measurement, not what is measured).
#include "models/flight_record.h"

#include <sqlite/sqlite_db.h>

#include <QString>

namespace benchfill {

// Depends on nothing but ms and n, so runs repeat. The altitudes wrap after 100 points and the
// heading after 360: n = 450 gives 550, 100 and 90.
inline FlightDataPoint samplePoint(qint64 ms, int n) {
    FlightDataPoint p;
    p.timestampMs = ms;
    p.position = QGeoCoordinate(47.0 + n * 1e-6, 8.0 + n * 1e-6);
    p.altitude = 500 + n % 100;
    p.relativeAltitude = 50 + n % 100;
    p.groundSpeed = 60.5;
    p.airSpeed = 62.25;
    p.heading = n % 360;
    p.pitch = -2;
    p.roll = 5;
    p.yaw = n % 360;
    p.batteryVoltage = 16.2;
    p.batteryCurrent = 10.5;
    p.batteryRemaining = 80;
    p.flightMode = QStringLiteral("AUTO");
    p.armed = true;
    p.satelliteCount = 14;
    p.rssi = 90;
    p.linkQuality = 99;
    p.verticalSpeed = 0.5;
    p.distanceFromHome = 1000;
    return p;
}

// Fills flights straight through one transaction (the set-up, not what is measured).
inline void fill(const QString &path, int flights, int pointsPerFlight) {
    auto db = sv::sql::Connection::open(path);
    sv::sql::Transaction t(*db);
    sv::sql::Statement f =
        db->prepare("INSERT INTO flight_records (id, name, start_time, end_time, duration, "
                    "max_altitude, max_speed, distance, created_at) VALUES (?, 'f', ?, ?, ?, 1, 2, 3, ?)");
    sv::sql::Statement p = db->prepare(
        "INSERT INTO flight_data_points (flight_id, timestamp, latitude, longitude, altitude, relative_altitude, "
        "ground_speed, air_speed, heading, pitch, roll, yaw, battery_voltage, battery_current, battery_remaining, "
        "flight_mode, armed, satellite_count, rssi, link_quality, vertical_speed, distance_from_home) "
        "VALUES (?, ?, ?, ?, 500, 50, 60, 62, 90, -2, 5, 90, 16.2, 10.5, 80, 'AUTO', 1, 14, 90, 99, 0.5, 1000)");
    const qint64 t0 = 1'735'689'600'000;
    for (int i = 0; i < flights; ++i) {
        const QString id = QStringLiteral("flight-%1").arg(i);
        // Flights start a day apart. The cast matters: from i = 25 on the product no longer fits
        // 32 bits.
        const qint64 start = t0 + qint64(i) * 86'400'000;
        // The end is in milliseconds, the duration in seconds: 36,000 points at 100 ms give
        // 3,600,000 and 3600.
        f.bind(1, id)
            .bind(2, start)
            .bind(3, start + pointsPerFlight * 100)
            .bind(4, pointsPerFlight / 10)
            .bind(5, start);
        f.run();
        for (int n = 0; n < pointsPerFlight; ++n) {
            p.bind(1, id).bind(2, start + n * 100).bind(3, 47.0 + n * 1e-6).bind(4, 8.0 + n * 1e-6);
            p.run();
        }
    }
    t.commit();
}

} // namespace benchfill
