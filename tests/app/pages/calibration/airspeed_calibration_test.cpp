/*
 * Checks the airspeed calibration controller mainly through its status log, whose order tells the
 * story of a run: opening, start, command result, vehicle texts, and finish or cancel. Entries are
 * stamped from the current scheduler, so the fixture puts a manual clock in place. The answer to
 * the start command comes through the event loop, which leaves room for a cancel to overtake it.
 */
#include "calibration_harness.h"
#include "pages/calibration/controllers/airspeed_calibration_controller.h"

#include <reactive/scheduler.h>

#include <QTimeZone>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using caltest::Harness;

namespace {

// Strips the "[HH:MM:SS] " stamps.
QStringList messages(const AirspeedCalibrationController &c) {
    // A stamp such as "[01:02:03] " is 11 characters long with its trailing space, so "[01:02:03]
    // x" becomes "x".
    QStringList out;
    for (const QString &e : c.statusLogs())
        out << e.mid(11);
    return out;
}

class AirspeedTest : public ::testing::Test {
protected:
    sv::ScopedManualClock clock;
};

TEST_F(AirspeedTest, TimestampIsLocalHourMinuteSecondWithLeadingZeros) {
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "UTC");
    // Makes the C library read TZ again; otherwise local time could still use the earlier zone.
    tzset();
    // 2023-11-14 01:02:03.900 UTC
    sv::ManualScheduler fixed(1699923723900);
    // Must precede onStart(), which already stamps the opening entry.
    sv::Scheduler::setCurrent(&fixed);
    Harness h;
    AirspeedCalibrationController c(h.telemetry.get());
    c.onStart();
    // An empty message adds no entry, so the list below holds two and not three.
    c.addStatusLog(QString());
    c.addStatusLog(QStringLiteral("x"));
    EXPECT_EQ(c.statusLogs(), (QStringList{"[01:02:03] Waiting to start airspeed calibration...", "[01:02:03] x"}));
    // 22:57:56 after 01:02:03.900 is 23:59:59.900. The fraction is cut off; rounding would show
    // 00:00:00.
    fixed.advance(22 * 3600 * 1000 + 57 * 60 * 1000 + 56 * 1000);
    c.addStatusLog(QStringLiteral("y"));
    EXPECT_EQ(c.statusLogs().last(), QStringLiteral("[23:59:59] y"));
    c.onClose();
    // Puts the fixture's clock back before the local scheduler is destroyed.
    sv::Scheduler::setCurrent(&clock.clock);
    // Null means TZ was not set, so it is removed again and not left as an empty variable.
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}

TEST_F(AirspeedTest, LogOrderForSuccessFinishAndCancel) {
    Harness h;
    AirspeedCalibrationController c(h.telemetry.get());
    h.writer.setStatusText(QStringLiteral("before open")); // not logged: the page was not open
    // Ground speed comes first, airspeed second.
    h.writer.updateSpeed(36.0, 18.0);
    c.onStart();
    // A steady flight sends no change: the page shows what the record holds at opening.
    EXPECT_EQ(c.airspeed(), 18.0);
    EXPECT_EQ(c.groundspeed(), 36.0);
    h.writer.updateSpeed(40.0, 20.0);
    EXPECT_EQ(c.airspeed(), 20.0);
    EXPECT_EQ(c.groundspeed(), 40.0);

    c.startCalibration();
    h.settle();
    EXPECT_EQ(h.calls, QStringList{"airspeed"});
    h.writer.setStatusText(QStringLiteral("Airspeed 1 calibrated"));
    h.writer.setStatusText(QStringLiteral("Airspeed 1 calibrated")); // same text: delivered once
    h.writer.setStatusText(QString());                               // empty: not logged
    c.completeCalibration();
    // The page still logs vehicle texts after finishing, but they no longer change the state.
    h.writer.setStatusText(QStringLiteral("after finish"));
    EXPECT_TRUE(c.isCompleted());
    EXPECT_FALSE(c.isCalibrating());
    EXPECT_EQ(messages(c), (QStringList{"Waiting to start airspeed calibration...", "Starting airspeed calibration",
                                        "Airspeed calibration command sent", "Airspeed 1 calibrated",
                                        "Calibration completed", "after finish"}));
    EXPECT_EQ(h.calls.size(), 1); // finishing sends nothing
    c.onClose();
}

TEST_F(AirspeedTest, CrsfLinkArmedVehicleAndCancel) {
    {
        Harness h(QStringLiteral("crsf"));
        AirspeedCalibrationController c(h.telemetry.get());
        c.onStart();
        c.startCalibration();
        h.settle();
        // A refused start ends the run, and its reason is logged ahead of the closing entry.
        EXPECT_FALSE(c.isCalibrating());
        EXPECT_TRUE(h.calls.isEmpty());
        EXPECT_EQ(messages(c),
                  (QStringList{"Waiting to start airspeed calibration...", "Starting airspeed calibration",
                               "Failed to send calibration command: The CRSF link does not support this command; "
                               "nothing was sent",
                               "Calibration cancelled"}));
        c.onClose();
    }
    {
        Harness h;
        AirspeedCalibrationController c(h.telemetry.get());
        c.onStart();
        h.writer.setArmed(true);
        c.startCalibration();
        h.settle();
        // Only the opening entry: the armed check comes before the start is logged.
        EXPECT_EQ(c.statusLogCount(), 1);
        EXPECT_TRUE(h.calls.isEmpty());
        EXPECT_EQ(h.ui.messages(QStringLiteral("error")), QStringList{"Cannot calibrate while armed"});
        h.writer.setArmed(false);
        c.startCalibration();
        // Called before the event loop runs, so the start's result is still undelivered.
        c.cancelCalibration();
        h.settle(); // the start's answer after Cancel adds nothing
        EXPECT_EQ(messages(c).mid(1), (QStringList{"Starting airspeed calibration", "Calibration cancelled"}));
        EXPECT_FALSE(c.isCompleted());
        c.onClose();
    }
}

} // namespace
