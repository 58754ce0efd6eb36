/*
 * Checks how flights and their telemetry points travel through DatabaseService into an SQLite file
 * and back. The tests write through the service, mostly without waiting, and then await a read, so
 * they rest on the service running requests in the order they were asked. Where the service would
 * hide what is really stored, a second connection from raw() looks at the tables directly. Such a
 * look must follow an awaited call, because the raw connection knows nothing of requests still
 * queued in the service.
 */
#include "db_test_support.h"

#include <cmath>
#include <limits>

namespace {

using namespace dbtest;

// No time zone is given, so Qt takes the date and time as local time. The checks on timeSpec and
// on the stored flight name rely on that.
QDateTime local(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// The numeric telemetry fields get values that all differ, so two columns swapped on writing or
// reading show up as a mismatch. Tests tell points apart by time and latitude; the longitude stays
// at 8.5.
FlightDataPoint point(const QDateTime &t, double lat) {
    FlightDataPoint p;
    p.timestampMs = t.toMSecsSinceEpoch();
    p.position = QGeoCoordinate(lat, 8.5);
    p.altitude = 512.25;
    p.relativeAltitude = 45.5;
    p.groundSpeed = 61.2;
    p.airSpeed = 63.9;
    p.heading = 271;
    p.pitch = -3.5;
    p.roll = 12.25;
    p.yaw = 270.5;
    p.batteryVoltage = 16.4;
    p.batteryCurrent = 11.75;
    p.batteryRemaining = 77;
    p.flightMode = QStringLiteral("AUTO");
    p.armed = true;
    p.satelliteCount = 14;
    p.rssi = 88;
    p.linkQuality = 97;
    p.verticalSpeed = 1.5;
    p.distanceFromHome = 830.5;
    return p;
}

using FlightRecords = DbTest;

TEST_F(FlightRecords, FlightsNewestFirstPointsOldestFirstEveryFieldBack) {
    const QDateTime t0 = local(2025, 3, 7, 14, 5, 59);
    auto &db = service();
    // Created as b, a, c, which is neither oldest nor newest first, so a list in insertion order
    // cannot pass.
    db.createFlightRecord(QStringLiteral("b"), t0.addDays(1), t0.addDays(1));
    db.createFlightRecord(QStringLiteral("a"), t0, t0);
    db.createFlightRecord(QStringLiteral("c"), t0.addDays(2), t0.addDays(2));
    // Points written out of time order come back in time order.
    for (int s : {3, 1, 2})
        db.saveFlightDataPoint(QStringLiteral("a"), point(t0.addSecs(s), 47.0 + s));
    // With three points on a, one on c and none on b, the test catches points handed to the wrong
    // flight and a flight dropped for having no points.
    db.saveFlightDataPoint(QStringLiteral("c"), point(t0.addDays(2), 1));
    db.updateFlightMetadata(QStringLiteral("a"), t0.addSecs(3), 3, 530.5, 70.25, 1234.5);
    db.updateFlightMetadata(QStringLiteral("nobody"), t0, 9, 9, 9, 9); // changes nothing

    const QList<FlightRecord> all = await(db.getAllFlightRecords());
    ASSERT_EQ(all.size(), 3);
    EXPECT_EQ(all[0].id, "c");
    EXPECT_EQ(all[1].id, "b");
    EXPECT_EQ(all[2].id, "a");
    EXPECT_EQ(all[0].dataPoints.size(), 1);
    EXPECT_TRUE(all[1].dataPoints.isEmpty());
    const FlightRecord &a = all[2];
    EXPECT_EQ(a.startTime, t0);
    EXPECT_EQ(a.duration, 3);
    EXPECT_EQ(a.maxAltitude, 530.5);
    EXPECT_EQ(a.maxSpeed, 70.25);
    EXPECT_EQ(a.distance, 1234.5);
    ASSERT_EQ(a.dataPoints.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(a.dataPoints[i].position.latitude(), 48.0 + i);

    // The point of second 1 was saved second but is the earliest, so it must come first, with
    // latitude 47 + 1 = 48.
    const FlightDataPoint want = point(t0.addSecs(1), 48);
    const FlightDataPoint &got = a.dataPoints[0];
    EXPECT_EQ(got.timestampMs, want.timestampMs);
    EXPECT_EQ(got.timestamp(), want.timestamp());
    // QDateTime compares instants, so a result in UTC would pass the equality above; the time spec
    // needs its own check.
    EXPECT_EQ(got.timestamp().timeSpec(), Qt::LocalTime);
    EXPECT_EQ(got.position, want.position);
    // A range-for over a braced list needs one element type, so the member pointers are grouped by
    // field type in two loops. Exact equality works because SQLite keeps a REAL as a full 8-byte
    // double.
    for (auto field :
         {&FlightDataPoint::altitude, &FlightDataPoint::relativeAltitude, &FlightDataPoint::groundSpeed,
          &FlightDataPoint::airSpeed, &FlightDataPoint::heading, &FlightDataPoint::pitch, &FlightDataPoint::roll,
          &FlightDataPoint::yaw, &FlightDataPoint::batteryVoltage, &FlightDataPoint::batteryCurrent,
          &FlightDataPoint::verticalSpeed, &FlightDataPoint::distanceFromHome})
        EXPECT_EQ(got.*field, want.*field);
    for (auto field : {&FlightDataPoint::batteryRemaining, &FlightDataPoint::satelliteCount, &FlightDataPoint::rssi,
                       &FlightDataPoint::linkQuality})
        EXPECT_EQ(got.*field, want.*field);
    EXPECT_EQ(got.flightMode, "AUTO");
    EXPECT_TRUE(got.armed);

    // The same flight read alone; an id never stored gives none.
    const auto one = await(db.getFlightRecord(QStringLiteral("a")));
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->dataPoints.size(), 3);
    EXPECT_EQ(one->dataPoints[2].timestamp(), t0.addSecs(3));
    EXPECT_FALSE(await(db.getFlightRecord(QStringLiteral("never"))).has_value());

    // The stored name: the start in local time, seconds cut.
    auto raw = this->raw();
    sv::sql::Statement s = raw->prepare("SELECT name FROM flight_records WHERE id = 'a'");
    ASSERT_TRUE(s.step());
    // The start was 14:05:59, so rounding to the minute instead of cutting would give 14:06.
    EXPECT_EQ(s.text(0), QStringLiteral("飞行记录 2025-03-07 14:05"));
}

TEST_F(FlightRecords, CreateReplacesByIdAndDeleteTakesThePointsAlong) {
    const QDateTime t0 = local(2025, 5, 1, 9, 0, 0);
    auto &db = service();
    db.createFlightRecord(QStringLiteral("x"), t0, t0);
    db.updateFlightMetadata(QStringLiteral("x"), t0.addSecs(20), 20, 1, 2, 3);
    // The same id again moves the start 5 s later and must clear the duration of 20 set above. The
    // points are saved only after this, so they belong to the new row.
    db.createFlightRecord(QStringLiteral("x"), t0.addSecs(5), t0.addSecs(5));
    db.createFlightRecord(QStringLiteral("keep"), t0, t0);
    // Both flights get points at the same times, so a delete that matched on anything but the
    // flight id would also change the count for keep.
    for (int i = 0; i < 5; ++i) {
        db.saveFlightDataPoint(QStringLiteral("x"), point(t0.addSecs(i), 1));
        db.saveFlightDataPoint(QStringLiteral("keep"), point(t0.addSecs(i), 1));
    }
    const auto x = await(db.getFlightRecord(QStringLiteral("x")));
    ASSERT_TRUE(x.has_value());
    EXPECT_EQ(x->startTime, t0.addSecs(5));
    EXPECT_EQ(x->duration, 0) << "replaced row starts over";
    EXPECT_EQ(await(db.getAllFlightRecords()).size(), 2);

    await(db.deleteFlightRecord(QStringLiteral("x")));
    EXPECT_FALSE(await(db.getFlightRecord(QStringLiteral("x"))).has_value());
    auto raw = this->raw();
    // With the flight gone the service has nothing to return its points with, so only the table
    // can show points left behind.
    EXPECT_EQ(scalar(*raw, "SELECT count(*) FROM flight_data_points WHERE flight_id = 'x'"), 0);
    EXPECT_EQ(scalar(*raw, "SELECT count(*) FROM flight_data_points WHERE flight_id = 'keep'"), 5);
    await(db.deleteFlightRecord(QStringLiteral("never"))); // nothing to delete, no error
    EXPECT_EQ(await(db.getAllFlightRecords()).size(), 1);
}

TEST_F(FlightRecords, SummariesComePagedWithTheCountInOneRead) {
    const QDateTime t0 = local(2025, 1, 1, 8, 0, 0);
    auto &db = service();
    EXPECT_TRUE(await(db.getAllFlightRecords()).isEmpty());
    EXPECT_EQ(await(db.getFlightRecordSummaries()).totalCount, 0);
    for (int i = 0; i < 45; ++i)
        db.createFlightRecord(QStringLiteral("f%1").arg(i), t0.addSecs(60 * i), t0.addSecs(60 * i));
    // The time passed here is t0, 44 minutes before f44 starts, yet f44 must still head the list:
    // the order does not follow this value.
    db.updateFlightMetadata(QStringLiteral("f44"), t0, 12, 100, 50, 2000);

    const FlightRecordPage first = await(db.getFlightRecordSummaries(0, 20));
    EXPECT_EQ(first.totalCount, 45);
    ASSERT_EQ(first.summaries.size(), 20);
    EXPECT_EQ(first.summaries[0].id, "f44") << "newest first";
    EXPECT_EQ(first.summaries[0].duration, 12);
    EXPECT_EQ(first.summaries[0].distance, 2000);
    // The arguments are the rows to skip and the page size. 45 - 40 leaves five rows, f4 down to
    // f0.
    const FlightRecordPage last = await(db.getFlightRecordSummaries(40, 20));
    ASSERT_EQ(last.summaries.size(), 5);
    EXPECT_EQ(last.summaries[4].id, "f0");
    // Offset 60 lies past the end, so no row comes back, but the total stays 45 and cannot be
    // taken from the returned rows.
    const FlightRecordPage past = await(db.getFlightRecordSummaries(60, 20));
    EXPECT_TRUE(past.summaries.isEmpty());
    EXPECT_EQ(past.totalCount, 45);
}

// A sensor without a number (NaN, or an infinity) costs only that quantity: the point is kept,
// the quantity is stored as NULL and read back as NaN, every other value as it was.
TEST_F(FlightRecords, AMissingQuantityKeepsThePoint) {
    struct Quantity {
        const char *column;
        double FlightDataPoint::*field;
    };
    const Quantity quantities[] = {
        {"altitude", &FlightDataPoint::altitude},
        {"relative_altitude", &FlightDataPoint::relativeAltitude},
        {"ground_speed", &FlightDataPoint::groundSpeed},
        {"air_speed", &FlightDataPoint::airSpeed},
        {"heading", &FlightDataPoint::heading},
        {"pitch", &FlightDataPoint::pitch},
        {"roll", &FlightDataPoint::roll},
        {"yaw", &FlightDataPoint::yaw},
        {"battery_voltage", &FlightDataPoint::batteryVoltage},
        {"battery_current", &FlightDataPoint::batteryCurrent},
        {"vertical_speed", &FlightDataPoint::verticalSpeed},
        {"distance_from_home", &FlightDataPoint::distanceFromHome},
    };
    // SQLite turns a bound NaN into NULL by itself but would keep an infinity as a number, so the
    // infinities have to be tried as well.
    const double missing[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
    auto &db = service();
    const QDateTime t0 = local(2025, 6, 1, 10, 0, 0);
    db.createFlightRecord(QStringLiteral("f"), t0, t0);
    int n = 0;
    for (const Quantity &q : quantities) {
        for (double value : missing) {
            // One second per point makes the read order, which is by time, equal to the saving
            // order. Point n then belongs to quantity n / 3 and missing value n % 3.
            FlightDataPoint p = point(t0.addSecs(n++), 47.0);
            p.*(q.field) = value;
            // Awaited one at a time, so that a failure is reported with the column and value that
            // caused it.
            const std::string error = errorOf(db.saveFlightDataPoint(QStringLiteral("f"), p));
            EXPECT_TRUE(error.empty()) << q.column << " " << value << ": " << error;
        }
    }
    const auto flight = await(db.getFlightRecord(QStringLiteral("f")));
    ASSERT_TRUE(flight.has_value());
    ASSERT_EQ(flight->dataPoints.size(), n) << "every point is kept";
    const FlightDataPoint full = point(t0, 47.0);
    n = 0;
    for (const Quantity &q : quantities) {
        for (int k = 0; k < 3; ++k, ++n) {
            SCOPED_TRACE(std::string(q.column) + " #" + std::to_string(k));
            const FlightDataPoint &got = flight->dataPoints[n];
            EXPECT_TRUE(std::isnan(got.*(q.field)));
            for (const Quantity &other : quantities)
                if (other.field != q.field)
                    EXPECT_EQ(got.*(other.field), full.*(other.field)) << other.column;
            EXPECT_EQ(got.position, full.position);
            EXPECT_EQ(got.satelliteCount, full.satelliteCount);
            EXPECT_EQ(got.flightMode, full.flightMode);
        }
    }
    // Stored as NULL, not as a number standing in for one.
    auto raw = this->raw();
    // Three of the 36 points lack the air speed, one for each missing value; the other 33 hold
    // 63.9.
    EXPECT_EQ(scalar(*raw, "SELECT count(*) FROM flight_data_points WHERE air_speed IS NULL"), 3);
}

} // namespace
