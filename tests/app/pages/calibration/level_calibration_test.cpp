/*
 * Drives the level calibration controller against a simulated vehicle and a hand-moved clock. A
 * run starts with a command sent through the harness and then waits for a status text, an
 * acknowledgement or the timeout, whichever comes first. The tests check that the first of these
 * settles the outcome and that a missing confirmation is never shown as success. They also cover
 * refused starts and closing in the middle of a run.
 */
#include "calibration_harness.h"
#include "pages/calibration/controllers/level_calibration_controller.h"
#include "support/log_capture.h"

#include <reactive/scheduler.h>

#include <gtest/gtest.h>

using caltest::Harness;
using Outcome = LevelCalibrationController::Outcome;

namespace {

class LevelTest : public ::testing::Test {
protected:
    LevelTest() { ctl.onStart(); }
    ~LevelTest() override { ctl.onClose(); }
    void start() {
        ctl.startCalibration();
        // The command goes out asynchronously; settling lets it finish, so the wait for a
        // confirmation has begun when the test continues.
        h.settle();
    }
    void status(const char *text) { h.writer.setStatusText(QString::fromUtf8(text)); }
    void ack(int command, int result) { emit h.telemetry->commandAcknowledged(command, result); }

    // Members are built in this order and destroyed in reverse, so the manual clock and the
    // telemetry outlive the controller that uses them.
    sv::ScopedManualClock clock;
    Harness h;
    LevelCalibrationController ctl{h.telemetry.get()};
};

TEST_F(LevelTest, TrimOkWithNumbersCompletesAtOnceAndStopsTheTimer) {
    testsupport::LogCapture log;
    start();
    EXPECT_EQ(h.calls, QStringList{"level"});
    EXPECT_TRUE(ctl.isCalibrating());
    // The trim part is found inside a longer text, with other words before and after it.
    status("PreArm: x Trim OK: roll=0.012 pitch=-0.034 yaw=0.000 done");
    EXPECT_TRUE(ctl.isCompleted());
    EXPECT_FALSE(ctl.isCalibrating());
    EXPECT_EQ(ctl.outcome(), Outcome::confirmed);
    EXPECT_DOUBLE_EQ(ctl.roll(), 0.012);
    EXPECT_DOUBLE_EQ(ctl.pitch(), -0.034);
    EXPECT_DOUBLE_EQ(ctl.yaw(), 0.0);
    // Well past the 15 s limit: a timer left running would have replaced the outcome or logged the
    // timeout by now.
    clock.clock.advance(20000);
    EXPECT_EQ(ctl.outcome(), Outcome::confirmed);
    EXPECT_FALSE(log.records.join('\n').contains(QStringLiteral("校准超时")));
}

TEST_F(LevelTest, ConfirmationByStatusTextOrAck) {
    struct Case {
        const char *name;
        const char *text; // or null
        int ackCommand, ackResult;
        Outcome outcome;
    };
    // For command 241, result 0 confirms, 5 keeps the run waiting and 4 ends it as rejected.
    // Status texts must contain "Trim OK" in exactly this case.
    const Case cases[] = {
        {"Trim OK without numbers", "Trim OK", 0, 0, Outcome::confirmed},
        {"accepted ack", nullptr, 241, 0, Outcome::confirmed},
        {"ack of another command", nullptr, 246, 0, Outcome::none},
        {"in progress ack", nullptr, 241, 5, Outcome::none},
        {"failed ack", nullptr, 241, 4, Outcome::rejected},
        {"other text", "Calibration successful", 0, 0, Outcome::none},
        {"lower case", "trim ok", 0, 0, Outcome::none},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own vehicle and controller, so a finished run cannot influence the
        // next row.
        Harness h2;
        LevelCalibrationController l(h2.telemetry.get());
        l.onStart();
        l.startCalibration();
        h2.settle();
        if (c.text)
            h2.writer.setStatusText(QString::fromUtf8(c.text));
        else
            emit h2.telemetry->commandAcknowledged(c.ackCommand, c.ackResult);
        EXPECT_EQ(l.outcome(), c.outcome);
        EXPECT_EQ(l.isCompleted(), c.outcome == Outcome::confirmed);
        EXPECT_EQ(l.isCalibrating(), c.outcome == Outcome::none);
        EXPECT_DOUBLE_EQ(l.roll(), 0.0);
        l.onClose();
    }
}

// No confirmation within 15 s of the sent command: the run ends saying so, not as a success.
TEST_F(LevelTest, FifteenSecondsWithoutConfirmationIsNotSuccess) {
    start();
    // One millisecond short of the limit the run must still be open; the next step reaches exactly
    // 15000.
    clock.clock.advance(14999);
    EXPECT_TRUE(ctl.isCalibrating());
    clock.clock.advance(1);
    EXPECT_FALSE(ctl.isCalibrating());
    EXPECT_FALSE(ctl.isCompleted());
    EXPECT_EQ(ctl.outcome(), Outcome::noConfirmation);
    // A late confirmation after the run ended changes nothing; a new run starts clean.
    status("Trim OK: roll=1 pitch=1 yaw=1");
    EXPECT_FALSE(ctl.isCompleted());
    start();
    EXPECT_EQ(ctl.outcome(), Outcome::none);
    ack(241, 0);
    EXPECT_TRUE(ctl.isCompleted());
}

TEST_F(LevelTest, TrimNumbersThatAreNoNumbersReadZero) {
    // These values use only digits, dots and minus signs, yet form no number. The text still
    // counts as a trim report, with 0 for each unreadable value.
    for (const char *text : {"Trim OK: roll=1.2.3 pitch=- yaw=..", "Trim OK: roll=-- pitch=1.2.3 yaw=-"}) {
        auto trim = LevelCalibrationController::parseTrim(QString::fromLatin1(text));
        ASSERT_TRUE(trim) << text;
        EXPECT_EQ(trim->roll, 0.0);
        EXPECT_EQ(trim->pitch, 0.0);
        EXPECT_EQ(trim->yaw, 0.0);
    }
    // Without numbers there is no trim to return, although the same text still confirms a running
    // calibration.
    EXPECT_FALSE(LevelCalibrationController::parseTrim(QStringLiteral("Trim OK")));
    auto trim = LevelCalibrationController::parseTrim(QStringLiteral("Trim OK: roll=-1.5 pitch=2 yaw=0.25"));
    ASSERT_TRUE(trim);
    EXPECT_EQ(trim->roll, -1.5);
    EXPECT_EQ(trim->pitch, 2.0);
    EXPECT_EQ(trim->yaw, 0.25);
}

TEST_F(LevelTest, ArmedVehicleIsRefusedAndNothingIsSent) {
    h.writer.setArmed(true);
    start();
    EXPECT_TRUE(h.calls.isEmpty());
    EXPECT_FALSE(ctl.isCalibrating());
    EXPECT_EQ(h.ui.messages(QStringLiteral("error")), QStringList{"Cannot calibrate while armed"});
}

TEST_F(LevelTest, TextsBeforeStartAndUnsupportedLinks) {
    status("Trim OK: roll=1 pitch=1 yaw=1");
    EXPECT_FALSE(ctl.isCompleted());
    EXPECT_EQ(ctl.roll(), 0.0);
    for (const char *protocol : {"msp", "crsf", ""}) {
        SCOPED_TRACE(protocol);
        Harness h2{QString::fromLatin1(protocol)};
        LevelCalibrationController l(h2.telemetry.get());
        l.onStart();
        l.startCalibration();
        // Any send or refusal happens asynchronously, so the checks below would prove nothing
        // before this.
        h2.settle();
        EXPECT_TRUE(h2.calls.isEmpty());
        EXPECT_FALSE(l.isCalibrating()); // back to the guide
        EXPECT_FALSE(l.isCompleted());
        EXPECT_EQ(h2.ui.messages(QStringLiteral("error")).size(), 1);
        clock.clock.advance(20000); // and no success later
        EXPECT_FALSE(l.isCompleted());
        l.onClose();
    }
}

TEST_F(LevelTest, ClosingWhileWaitingCancelsTheTimer) {
    start();
    ctl.onClose();
    clock.clock.advance(20000);
    // Closing cancels the timer but leaves the run's state as it was. Had the timer fired, the
    // outcome would be noConfirmation. The fixture's destructor closes again, so a second
    // onClose() has to be harmless.
    EXPECT_TRUE(ctl.isCalibrating());
    EXPECT_EQ(ctl.outcome(), Outcome::none);
}

} // namespace
