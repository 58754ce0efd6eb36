// The flight totals the more-data dialog shows: counted from the record since the link came up,
// on the manual clock, and back to 0 when the link goes down.
#include "models/telemetry_writer.h"
#include "pages/main/more_data/flight_totals.h"
#include "pages/main/more_data/more_data_controller.h"
#include "states/connection_state.h"
#include "translations/app_translations.h"
#include "utils/map_util.h"

#include <reactive/scheduler.h>

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

// A record, a link and the totals attached to both while the link is still down. time comes first,
// so the manual clock is in place before the others are built and outlasts them; totals comes
// last, so it is destroyed before the record and link it was given.
struct Flight {
    Flight() {
        AppTranslations::instance().setLocale(QLocale(QStringLiteral("en_US")));
        totals.attach(&record, &link);
        // Positions join the track only with enough satellites: 10 is enough, while the 3 set in
        // the distance test is not.
        writer.setSatelliteCount(10);
    }
    // What the link-lost reaction of the flight screen does.
    void linkDown() {
        link.setIsConnected(false);
        // Without this the last height would still be in the record at the next link-up and would
        // count as its first maximum.
        writer.clear();
    }

    sv::ScopedManualClock time;
    ConnectionState link;
    TelemetryWriter writer;
    TelemetryData &record = writer.data();
    FlightTotals totals;
};

// The result is in metres, whereas totalDistance() is in kilometres, hence the division by 1000 in
// the distance test.
double metres(const QGeoCoordinate &a, const QGeoCoordinate &b) {
    return MapUtil::distanceMetres(LatLng{a.latitude(), a.longitude()}, LatLng{b.latitude(), b.longitude()});
}

TEST(FlightTotals, CountFromLinkUpAndGoBackToZeroWhenItGoesDown) {
    Flight f;
    // Nothing is counted before the link is up.
    f.writer.setRelativeAltitude(99);
    // These 5 s must not be credited later: flightTime() is still 0 at 999 ms after link-up.
    f.time.clock.advance(5000);
    EXPECT_EQ(f.totals.maxAltitude(), 0.0);
    EXPECT_EQ(f.totals.flightTime(), 0);

    f.link.setIsConnected(true);
    EXPECT_EQ(f.totals.maxAltitude(), 99.0); // the height at link-up counts
    // The peak sits in the middle of both series, so the lower values after it, one of them
    // negative, must leave the maximum alone.
    for (double h : {10.0, 120.5, -3.0, 80.0})
        f.writer.setRelativeAltitude(h);
    for (double v : {20.0, 63.4, 12.0})
        f.writer.updateGroundSpeed(v);
    EXPECT_DOUBLE_EQ(f.totals.maxAltitude(), 120.5);
    EXPECT_DOUBLE_EQ(f.totals.maxGroundSpeed(), 63.4);

    QSignalSpy ticks(&f.totals, &FlightTotals::flightTimeChanged);
    f.time.clock.advance(999);
    EXPECT_EQ(f.totals.flightTime(), 0);
    // 999 + 90,001 = 91,000 ms, so exactly 91 s since link-up. The signal comes once per second
    // even though the clock makes one large step.
    f.time.clock.advance(90'001);
    EXPECT_EQ(f.totals.flightTime(), 91);
    EXPECT_EQ(ticks.count(), 91);

    f.linkDown();
    EXPECT_EQ(f.totals.maxAltitude(), 0.0);
    EXPECT_EQ(f.totals.maxGroundSpeed(), 0.0);
    EXPECT_EQ(f.totals.flightTime(), 0);
    f.time.clock.advance(10'000);
    EXPECT_EQ(f.totals.flightTime(), 0);

    // The next link starts again from its own start.
    f.time.clock.advance(500);
    f.link.setIsConnected(true);
    f.time.clock.advance(2000);
    // Link-up was at 5,000 + 999 + 90,001 + 10,000 + 500 = 106,500 ms on the clock; the 2 s are
    // counted from there, with nothing left over from the first 91.
    EXPECT_EQ(f.totals.flightTime(), 2);
    EXPECT_EQ(f.totals.maxAltitude(), 0.0);
}

TEST(FlightTotals, DistanceIsTheLengthOfTheRecordsTrack) {
    Flight f;
    f.link.setIsConnected(true);
    // b lies about 111 m north of a, and c about 206 m east of b.
    const QGeoCoordinate a(22.5, 113.9), b(22.501, 113.9), c(22.501, 113.902);
    QSignalSpy changed(&f.totals, &FlightTotals::totalDistanceChanged);
    f.writer.updatePosition(a);
    EXPECT_EQ(f.totals.totalDistance(), 0.0);
    f.writer.updatePosition(b);
    f.writer.updatePosition(b); // no new track point
    f.writer.updatePosition(c);
    const double expected = (metres(a, b) + metres(b, c)) / 1000.0;
    EXPECT_NEAR(f.totals.totalDistance(), expected, 1e-12);
    // The first point has no predecessor and the repeated b adds no length, so only the steps to b
    // and to c are reported.
    EXPECT_EQ(changed.count(), 2);
    // A position without enough satellites is not on the track.
    f.writer.setSatelliteCount(3);
    // Taken as a track point, this would add the way from c back to a.
    f.writer.updatePosition(a);
    EXPECT_NEAR(f.totals.totalDistance(), expected, 1e-12);

    f.linkDown();
    EXPECT_EQ(f.totals.totalDistance(), 0.0);
}

TEST(FlightTotals, AttachedWhileTheLinkIsUpCountsFromThen) {
    // Built by hand because Flight attaches its totals while the link is down. Here the track and
    // speed exist before attach(), which has to read them from the record as no further change
    // arrives.
    sv::ScopedManualClock time;
    ConnectionState link;
    link.setIsConnected(true);
    TelemetryWriter writer;
    TelemetryData &record = writer.data();
    writer.setSatelliteCount(10);
    writer.updatePosition(QGeoCoordinate(1, 1));
    // 0.001° of longitude is about 111 m this close to the equator, just over the 0.1 km checked
    // below.
    writer.updatePosition(QGeoCoordinate(1, 1.001));
    writer.updateGroundSpeed(30);
    FlightTotals totals;
    totals.attach(&record, &link);
    EXPECT_DOUBLE_EQ(totals.maxGroundSpeed(), 30);
    EXPECT_GT(totals.totalDistance(), 0.1);
    // No link-up signal comes after attach(), so the timer must have been started by attach()
    // itself.
    time.clock.advance(3000);
    EXPECT_EQ(totals.flightTime(), 3);
}

TEST(FlightTotals, ThePerformanceCardShowsThem) {
    Flight f;
    MoreDataController dialog;
    dialog.setTelemetry(&f.record);
    // The dialog takes the totals separately from the record; the Performance card needs this
    // second call.
    dialog.setTotals(&f.totals);
    f.link.setIsConnected(true);
    f.writer.setRelativeAltitude(152.34);
    f.writer.updateGroundSpeed(87.25);
    f.writer.updatePosition(QGeoCoordinate(0, 0.001));
    f.writer.updatePosition(QGeoCoordinate(0, 0.011)); // about 1113 m along the equator
    f.time.clock.advance(150'000);
    // Fetches the row anew on each call, so the same lambda also sees the text rebuilt after the
    // language change.
    const auto value = [&dialog](int row) {
        return dialog.section(MoreDataController::Performance)->rows().at(static_cast<size_t>(row)).value;
    };
    // One decimal for height, speed and time, two for distance: 152.34 gives 152.3, the tie 87.25
    // rounds up to 87.3, 150 s / 60 is 2.5 min, and 1113 m is 1.11 km.
    EXPECT_EQ(value(0), "152.3m");
    EXPECT_EQ(value(1), "87.3km/h");
    EXPECT_EQ(value(2), "2.5min");
    EXPECT_EQ(value(3), "1.11km");
    AppTranslations::instance().setLocale(QLocale(QStringLiteral("zh_CN")));
    EXPECT_EQ(value(2), "2.5分钟");
    // The language outlives the test, so it is put back for those that run next.
    AppTranslations::instance().setLocale(QLocale(QStringLiteral("en_US")));
}

} // namespace
