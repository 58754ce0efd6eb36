/*
 * Runs the playback controller on a manual clock and checks what it shows after ticks, seeks,
 * drags and loads. Records are built by flight() and handed in through setRecord, which has to
 * come before play or seek, because without points nothing plays. From then on ticks() moves the
 * clock, and the controller's timer turns that into current time, point index and progress. Toasts
 * land in the fixture's ui recorder and page closes in its counter, so refused records can be
 * checked without a real page.
 */
#include "pages/flight_playback/flight_playback_controller.h"
#include "support/qt_printers.h"
#include "support/ui_recorder.h"
#include "translations/app_translations.h"
#include "utils/ui_util.h"

#include "map/map_controller.h"

#include <reactive/scheduler.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using Band = FlightPlaybackController::Band;

// The heading is derived from the time: the start used by flight() gives 80, and an offset of 100
// gives 180. Fields not set here keep their defaults.
FlightDataPoint point(qint64 ms, double lat, double lon) {
    FlightDataPoint p;
    p.timestampMs = ms;
    p.position = QGeoCoordinate(lat, lon);
    p.heading = static_cast<double>(ms % 360);
    p.satelliteCount = 12;
    return p;
}

// Offsets in ms from a fixed start; point n sits n * 0.001 degrees north.
FlightRecord flight(std::initializer_list<qint64> offsets) {
    FlightRecord r;
    r.id = QStringLiteral("f");
    const qint64 t0 = 1'700'000'000'000;
    int n = 0;
    // Offsets are taken in the order given and may repeat: {500, 500, 500} yields three points
    // with one timestamp but latitudes 47.000, 47.001 and 47.002.
    for (qint64 o : offsets) {
        r.dataPoints.append(point(t0 + o, 47.0 + n * 0.001, 8.0));
        ++n;
    }
    return r;
}

// The controller on the manual clock; the recorder is never asked (records are handed in), and
// closing the page is counted.
class PlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppTranslations::instance().setLocale(QLocale(QStringLiteral("en_US")));
        // With a null recorder, tests keep to paths that need none: setRecord, or loadArgument
        // with an argument that is refused.
        pb = std::make_unique<FlightPlaybackController>(nullptr, [this] { ++closes; });
        pb->onStart();
    }
    void TearDown() override {
        pb->onClose();
        pb.reset();
    }
    // Moves the clock in timer ticks.
    void ticks(int n) {
        // n counts timer steps of the clock, whatever the playback speed: at x8 one tick is 16 ms
        // of clock time and 128 ms of flight time.
        for (int i = 0; i < n; ++i)
            clock.clock.advance(FlightPlaybackController::kTickMs);
    }

    // Declared first, so the manual clock is in force before SetUp creates the controller, and is
    // the last member destroyed.
    sv::ScopedManualClock clock;
    QObject ctx;
    std::unique_ptr<FlightPlaybackController> pb;
    testsupport::UiRecorder ui;
    int closes = 0;
};

TEST_F(PlaybackTest, ZeroLengthAndOnePointFlightsEndAtTheFirstTick) {
    // Both records last 0 ms, so a plain division for the progress would be 0 by 0; the test
    // expects 1.0 at the end. The second record begins at offset 500, which shows that current
    // time counts from the first point.
    for (auto record : {flight({0}), flight({500, 500, 500})}) {
        SCOPED_TRACE(record.dataPoints.size());
        SetUp();
        pb->setRecord(record);
        ASSERT_FALSE(pb->isLoading());
        pb->togglePlayback();
        EXPECT_TRUE(pb->isPlaying());
        ticks(1);
        EXPECT_EQ(pb->currentIndex(), record.dataPoints.size() - 1) << "the last point is shown";
        EXPECT_DOUBLE_EQ(pb->progress(), 1.0);
        EXPECT_EQ(pb->currentTime(), 0);
        EXPECT_FALSE(pb->isPlaying());
        ticks(5);
        EXPECT_FALSE(pb->isPlaying()) << "the timer stopped";
    }
}

TEST_F(PlaybackTest, TwoPointsTenSecondsApartSwitchAtTheEnd) {
    pb->setRecord(flight({0, 10'000}));
    EXPECT_EQ(pb->formatTotalDuration(), QStringLiteral("0:10"));
    pb->startPlayback();
    // One tick is 16 ms and 624 * 16 = 9,984, the last tick before the end; the next one lands on
    // exactly 10,000.
    clock.clock.advance(9'984); // 624 ticks
    EXPECT_EQ(pb->currentTime(), 9'984);
    EXPECT_EQ(pb->currentIndex(), 0) << "the first point until the clock reaches 10,000 ms";
    EXPECT_TRUE(pb->isPlaying());
    // Seconds are cut, not rounded: 9,984 ms reads 0:09.
    EXPECT_EQ(pb->formatCurrentTime(), QStringLiteral("0:09"));
    ticks(1);
    EXPECT_EQ(pb->currentIndex(), 1);
    EXPECT_EQ(pb->currentTime(), 10'000);
    EXPECT_FALSE(pb->isPlaying());
    EXPECT_EQ(pb->formatCurrentTime(), QStringLiteral("0:10"));
}

TEST_F(PlaybackTest, SearchSelectsTheLastPointAtOrBeforeTheClock) {
    // Points 2, 3 and 4 share the time 200, so a search for 200 must give 4, the last of them. A
    // time between points gives the earlier one, and a time past the end stays on the last point
    // (5000 gives 6).
    pb->setRecord(flight({0, 100, 200, 200, 200, 300, 1000}));
    struct Case {
        qint64 t;
        int index;
    };
    // Searched from the start and from a later current point.
    for (const Case c : {Case{0, 0}, Case{99, 0}, Case{100, 1}, Case{199, 1}, Case{200, 4}, Case{250, 4}, Case{300, 5},
                         Case{999, 5}, Case{1000, 6}, Case{5000, 6}}) {
        EXPECT_EQ(pb->findIndexByTime(c.t), c.index) << c.t;
    }
    // seekTo takes a share of the total time, here 0.25 * 1000.
    pb->seekTo(0.25); // 250 ms: point 4
    EXPECT_EQ(pb->currentIndex(), 4);
    EXPECT_EQ(pb->findIndexByTime(120), 1) << "a time before the current point searches from the start";
    EXPECT_EQ(pb->findIndexByTime(999), 5);
}

TEST_F(PlaybackTest, SeekSpeedAndRestart) {
    pb->setRecord(flight({0, 1000, 2000, 3000, 4000}));
    // Seek to the end shows the last point; play then starts over at 0.
    pb->seekTo(1.0);
    EXPECT_EQ(pb->currentTime(), 4000);
    EXPECT_EQ(pb->currentIndex(), 4);
    EXPECT_DOUBLE_EQ(pb->progress(), 1.0);
    EXPECT_FALSE(pb->isPlaying()) << "a seek does not start playback";
    // Without the restart, playback would begin at 4000 of 4000 and have nothing left to play.
    pb->startPlayback();
    EXPECT_EQ(pb->currentTime(), 0);
    EXPECT_EQ(pb->currentIndex(), 0);

    // Speeds outside the list are ignored; x8 advances 128 ms a tick.
    pb->setPlaybackSpeed(3.0);
    EXPECT_DOUBLE_EQ(pb->playbackSpeed(), 1.0);
    pb->setPlaybackSpeed(8.0);
    EXPECT_DOUBLE_EQ(pb->playbackSpeed(), 8.0);
    ticks(1);
    EXPECT_EQ(pb->currentTime(), 128);
    // A seek while playing goes on from the new time.
    pb->seekTo(0.5);
    EXPECT_EQ(pb->currentTime(), 2000);
    // 2000 + 128 = 2128, still before the point at 3000, so the index stays 2.
    ticks(1);
    EXPECT_EQ(pb->currentTime(), 2128);
    EXPECT_EQ(pb->currentIndex(), 2);
    EXPECT_TRUE(pb->isPlaying());
    // Paused, a new speed changes only the speed.
    pb->togglePlayback();
    pb->setPlaybackSpeed(0.5);
    // If the timer still moved the time, ten ticks at x0.5 would add 10 * 8 = 80 ms.
    ticks(10);
    EXPECT_EQ(pb->currentTime(), 2128);
    EXPECT_FALSE(pb->isPlaying());
}

TEST_F(PlaybackTest, CurrentValuesAndDistanceFromHome) {
    FlightRecord r = flight({0, 1000});
    r.dataPoints[1].position = QGeoCoordinate(47.01, 8.0); // about 1,112 m north
    r.dataPoints[1].batteryRemaining = 42;
    r.dataPoints[1].armed = true;
    pb->setRecord(r);
    int announced = 0;
    // Connected after setRecord, so the counter sees the seeks alone.
    QObject::connect(pb.get(), &FlightPlaybackController::currentChanged, &ctx, [&announced] { ++announced; });
    EXPECT_EQ(pb->currentDistanceFromHome(), 0);
    pb->seekTo(1.0);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(pb->currentBatteryRemaining(), 42);
    EXPECT_TRUE(pb->currentArmed());
    EXPECT_EQ(pb->currentDistanceFromHome(), 1112) << "whole metres from the first point";
    pb->seekTo(1.0);
    EXPECT_EQ(announced, 2) << "the same point is announced again";
    EXPECT_EQ(pb->trackPointCount(), 2);
    EXPECT_EQ(pb->initialCenter(), QGeoCoordinate(47.0, 8.0));
}

TEST_F(PlaybackTest, CameraMovesWhenTheMapIsReadyAndFollows) {
    pb->setRecord(flight({0, 1000, 2000}));
    pb->onMapReady();
    EXPECT_DOUBLE_EQ(pb->mapController()->zoom(), 16);
    EXPECT_NEAR(pb->mapController()->center().lat, 47.0, 1e-9);
    // Point 2 lies at 47.002, so a centre still at 47.0 shows that the seek left the camera alone.
    pb->seekTo(1.0);
    EXPECT_NEAR(pb->mapController()->center().lat, 47.0, 1e-9) << "no follow: the camera stays";
    pb->toggleFollowAircraft();
    // Half of 2000 ms is 1000 ms, which is point 1 at 47.001.
    pb->seekTo(0.5);
    EXPECT_NEAR(pb->mapController()->center().lat, 47.001, 1e-9);
    EXPECT_DOUBLE_EQ(pb->mapController()->zoom(), 16);
}

TEST_F(PlaybackTest, LoadOutcomes) {
    // A missing or non-text route argument: error toast, page closed.
    for (const QVariant &arg : {QVariant(), QVariant(42)}) {
        ui.toasts.clear();
        closes = 0;
        // QVariant could convert 42 to text, yet the number is refused just like the empty
        // argument.
        pb->loadArgument(arg);
        EXPECT_FALSE(pb->isLoading());
        EXPECT_EQ(closes, 1);
        ASSERT_EQ(ui.toasts.size(), 1);
        EXPECT_EQ(ui.toasts[0].kind, QStringLiteral("error"));
        EXPECT_EQ(ui.toasts[0].message, QStringLiteral("Failed to load flight record"));
    }
    // No record: closed without a message. No points: an info message (not success), closed.
    ui.toasts.clear();
    closes = 0;
    pb->setRecord(std::nullopt);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(ui.toasts.isEmpty());
    // The close counter is not reset after the case above, so this second refusal brings it to 2.
    pb->setRecord(FlightRecord{});
    EXPECT_EQ(closes, 2);
    ASSERT_EQ(ui.toasts.size(), 1);
    EXPECT_EQ(ui.toasts[0].kind, QStringLiteral("info"));
    EXPECT_EQ(ui.toasts[0].message, QStringLiteral("Flight record data is empty"));
    EXPECT_FALSE(pb->hasRecord());
    // Without a record nothing plays.
    pb->togglePlayback();
    EXPECT_FALSE(pb->isPlaying());
    EXPECT_EQ(pb->formatCurrentTime(), QStringLiteral("0:00"));
}

TEST_F(PlaybackTest, PanelDragAndSnap) {
    pb->setScreenWidth(1280); // R = 980
    struct Step {
        const char *what;
        double start;
        bool snap;
        double value; // dx, or velocity for a snap
        double expected;
    };
    // A drag adds dx: 500 + 400 = 900 is near enough to the right end to jump to 980, while 0 +
    // 200 stays at 200. In a snap, a speed beyond 200 either way picks the side by its direction,
    // so -201 from 800 goes left. At -200 the position decides instead: 600 is past the half, 490,
    // and goes right.
    const Step steps[] = {
        {"small drag at the left edge stays", 0, false, 150, 0},
        {"drag past the snap zone", 0, false, 200, 200},
        {"middle", 200, false, 300, 500},
        {"into the right snap zone", 500, false, 400, 980},
        {"beyond the right edge ignored", 980, false, 10, 980},
        {"beyond the left edge ignored", 0, false, -10, 0},
        {"slow release left of half", 400, true, 100, 0},
        {"slow release right of half", 600, true, -100, 980},
        {"fast fling right", 0, true, 250, 980},
        {"fast fling left", 800, true, -201, 0},
        {"exactly 200 is slow", 600, true, -200, 980},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        // Reach the start position through the operations themselves.
        pb->snapPanel(s.start > 490 ? 1000 : -1000);
        if (s.start > 0 && s.start < 980)
            pb->updatePanelPosition(s.start - pb->panelPosition());
        ASSERT_DOUBLE_EQ(pb->panelPosition(), s.start);
        if (s.snap)
            pb->snapPanel(s.value);
        else
            pb->updatePanelPosition(s.value);
        EXPECT_DOUBLE_EQ(pb->panelPosition(), s.expected);
    }
}

TEST_F(PlaybackTest, ColourBandsAndHeading) {
    struct Case {
        Band (*band)(int);
        int value;
        Band expected;
    };
    // For link quality, satellites and battery the limits are tested on both sides, and a limit
    // belongs to the lower band: 80 is Middle and 81 Good for link quality, 20 is Bad and 21
    // Middle for battery.
    const Case cases[] = {
        {&FlightPlaybackController::linkQualityBand, 81, Band::Good},
        {&FlightPlaybackController::linkQualityBand, 80, Band::Middle},
        {&FlightPlaybackController::linkQualityBand, 51, Band::Middle},
        {&FlightPlaybackController::linkQualityBand, 50, Band::Bad},
        // The recorded RSSI is a percentage: the link-quality bands.
        {&FlightPlaybackController::rssiBand, 100, Band::Good},
        {&FlightPlaybackController::rssiBand, 80, Band::Middle},
        {&FlightPlaybackController::rssiBand, 50, Band::Bad},
        {&FlightPlaybackController::rssiBand, 0, Band::Bad},
        {&FlightPlaybackController::satelliteBand, 11, Band::Good},
        {&FlightPlaybackController::satelliteBand, 10, Band::Middle},
        {&FlightPlaybackController::satelliteBand, 6, Band::Middle},
        {&FlightPlaybackController::satelliteBand, 5, Band::Bad},
        {&FlightPlaybackController::batteryBand, 51, Band::Good},
        {&FlightPlaybackController::batteryBand, 50, Band::Middle},
        {&FlightPlaybackController::batteryBand, 21, Band::Middle},
        {&FlightPlaybackController::batteryBand, 20, Band::Bad},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.band(c.value), c.expected) << c.value;
    // Rounded to whole degrees without wrapping, so 359.6 does not become 0.
    EXPECT_EQ(FlightPlaybackController::formatHeading(359.6), QStringLiteral("360°"));
    EXPECT_EQ(FlightPlaybackController::formatHeading(0.4), QStringLiteral("0°"));
}

// A quantity the point does not have (stored as missing, read back as NaN) shows as "--".
TEST_F(PlaybackTest, MissingQuantitiesShowAsDashes) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(FlightPlaybackController::formatQuantity(nan, 1, QStringLiteral(" km/h")), QStringLiteral("--"));
    // Infinity counts as missing too, and the unit is dropped along with the number.
    EXPECT_EQ(FlightPlaybackController::formatQuantity(-inf, 2, QStringLiteral(" V")), QStringLiteral("--"));
    EXPECT_EQ(FlightPlaybackController::formatQuantity(12.34, 1, QStringLiteral(" m")), QStringLiteral("12.3 m"));
    EXPECT_EQ(FlightPlaybackController::formatHeading(nan), QStringLiteral("--"));

    FlightRecord r = flight({0, 1000});
    r.dataPoints[0].airSpeed = nan;
    r.dataPoints[0].heading = nan;
    r.dataPoints[1].airSpeed = 55;
    r.dataPoints[1].heading = 270;
    pb->setRecord(r);
    // NaN is unequal even to itself, so EXPECT_EQ could not check this.
    EXPECT_TRUE(std::isnan(pb->currentAirSpeed()));
    EXPECT_EQ(pb->markerHeading(), 0) << "the marker points north without a heading";
    pb->seekTo(1.0);
    EXPECT_EQ(pb->currentAirSpeed(), 55);
    EXPECT_EQ(pb->markerHeading(), 270);
}

} // namespace
