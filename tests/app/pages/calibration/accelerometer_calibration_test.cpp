/*
 * Drives the accelerometer calibration controller through whole runs while the test plays the
 * vehicle. Position requests and status texts go into the telemetry record, and the commands that
 * come back are read from the recording adapter's list. A run goes from the start command, through
 * a request and a confirmation for each position, to a status text or a cancel that ends it.
 * Command results arrive through the event loop, so checks that depend on them must come after a
 * settle.
 */
#include "calibration_harness.h"
#include "pages/calibration/controllers/accelerometer_calibration_controller.h"

#include <gtest/gtest.h>

using caltest::Harness;

namespace {

class AccelTest : public ::testing::Test {
protected:
    // No router creates the controller here, so the fixture opens and closes it by hand.
    AccelTest() { ctl.onStart(); }
    ~AccelTest() override { ctl.onClose(); }
    void ask(int position) { h.writer.setAccelCalPosition(position); }
    void status(const char *text) { h.writer.setStatusText(QString::fromUtf8(text)); }
    void next() {
        ctl.nextStep();
        h.settle();
    }

    // Declared before the controller, so the service it points to is built first and destroyed
    // last.
    Harness h;
    AccelerometerCalibrationController ctl{h.telemetry.get()};
};

TEST_F(AccelTest, SixPositionsEachConfirmedByNextCompleteOnlyOnSuccessText) {
    ctl.startCalibration();
    h.settle();
    EXPECT_EQ(h.calls, QStringList{"accel"});
    EXPECT_EQ(ctl.statusMessage(), QStringLiteral("Calibration started. Please follow the instructions."));
    EXPECT_FALSE(ctl.canProceed());
    EXPECT_EQ(ctl.getCurrentStepInfo().position, 1); // the first step before any request
    next();                                          // disabled: nothing sent
    EXPECT_EQ(h.calls.size(), 1);
    for (int p = 1; p <= 6; ++p) {
        SCOPED_TRACE(p);
        ask(p);
        EXPECT_EQ(ctl.currentPosition(), p);
        EXPECT_TRUE(ctl.canProceed());
        EXPECT_TRUE(ctl.isPositionReady());
        EXPECT_EQ(ctl.getCurrentStepInfo().position, p);
        EXPECT_EQ(ctl.statusMessage(), QStringLiteral("Current step is ready, click next to continue."));
        next();
        // A confirmation uses up the request: the button stays off until the record changes to
        // another position.
        EXPECT_FALSE(ctl.canProceed());
        EXPECT_EQ(ctl.statusMessage(), QStringLiteral("Processing current step, please wait..."));
        ask(p); // the same request again is not seen
        EXPECT_FALSE(ctl.canProceed());
    }
    // Seven entries, one start and one per position: neither the disabled click nor the repeated
    // requests added any.
    EXPECT_EQ(h.calls, (QStringList{"accel", "accelPos:1", "accelPos:2", "accelPos:3", "accelPos:4", "accelPos:5",
                                    "accelPos:6"}));
    status("calibration successful"); // other letter case
    EXPECT_FALSE(ctl.isCompleted());
    // Confirming all six positions does not complete the run; it stays open until an ending text
    // arrives.
    status("Place vehicle level and press any key");
    EXPECT_TRUE(ctl.isCalibrating());
    // The success phrase is found inside a longer text, here behind "[1] ".
    status("[1] Calibration successful, well done");
    EXPECT_TRUE(ctl.isCompleted());
    EXPECT_FALSE(ctl.isCalibrating());
    // Success keeps the last position, whereas a cancelled run goes back to 0.
    EXPECT_EQ(ctl.currentPosition(), 6);
    EXPECT_EQ(ctl.statusMessage(),
              QStringLiteral("Calibration successfully completed.please restart fc and reconnect"));
    // The restart prompt follows.
    h.settle();
    ASSERT_EQ(h.ui.questions.size(), 1);
    EXPECT_EQ(h.ui.questions.first().title, QStringLiteral("Restart Required"));
    h.answer(true);
    EXPECT_EQ(h.calls.last(), QStringLiteral("reboot"));
    EXPECT_EQ(h.ui.messages(QStringLiteral("info")), QStringList{"Rebooting autopilot..."});
    // Requests after success change nothing.
    ask(3);
    EXPECT_EQ(ctl.currentPosition(), 6);
}

TEST_F(AccelTest, OddRequestValues) {
    // Leaves 2 in the record before the run. Without the reset at start, the later request for 2
    // would be no change.
    ask(2);
    status("Calibration successful"); // before Start: ignored
    EXPECT_EQ(ctl.currentPosition(), 0);
    EXPECT_FALSE(ctl.isCompleted());
    ctl.startCalibration();
    h.settle();
    EXPECT_EQ(h.data().accelCalPosition(), 0); // reset so the first request is a change
    // The record already holds 0, so this is no change; -3 is one, but it is not remembered as 9
    // is below.
    ask(0);
    ask(-3);
    EXPECT_FALSE(ctl.canProceed());
    EXPECT_EQ(ctl.lastPosition(), 0);
    ask(9); // invalid, remembered
    EXPECT_FALSE(ctl.canProceed());
    EXPECT_EQ(ctl.lastPosition(), 9);
    EXPECT_EQ(ctl.currentPosition(), 0);
    // Position 2 is accepted without 1 before it: the controller follows the vehicle's number and
    // does not count for itself.
    ask(2);
    EXPECT_TRUE(ctl.canProceed());
    EXPECT_EQ(ctl.currentPosition(), 2);
    next();
    EXPECT_EQ(h.calls.last(), QStringLiteral("accelPos:2"));
}

TEST_F(AccelTest, CancelAndFailureTextsEndTheRunAndLaterEventsAreIgnored) {
    for (const char *ending : {"cancel", "Calibration failed", "Calibration cancelled"}) {
        SCOPED_TRACE(ending);
        ctl.startCalibration();
        h.settle();
        ask(1);
        EXPECT_TRUE(ctl.canProceed());
        const int sent = h.calls.size();
        // "cancel" stands for the user's cancel call; the other two are texts from the vehicle.
        if (QLatin1String(ending) == QLatin1String("cancel"))
            ctl.cancelCalibration();
        else
            status(ending);
        EXPECT_FALSE(ctl.isCalibrating());
        EXPECT_EQ(ctl.currentPosition(), 0);
        EXPECT_FALSE(ctl.canProceed());
        EXPECT_EQ(ctl.statusMessage(), QStringLiteral("Calibration cancelled."));
        EXPECT_EQ(h.calls.size(), sent); // nothing sent
        ask(4);
        status("Calibration successful");
        EXPECT_FALSE(ctl.isCompleted());
        EXPECT_EQ(ctl.currentPosition(), 0);
        status("x"); // so the next round's texts are changes
    }
}

TEST_F(AccelTest, AFailedOrRefusedStartGoesBackToTheGuide) {
    h.failing << QStringLiteral("accel");
    ctl.startCalibration();
    // The run counts as started before the command's result is known; the failure then takes it
    // back.
    EXPECT_TRUE(ctl.isCalibrating());
    h.settle();
    EXPECT_FALSE(ctl.isCalibrating());
    EXPECT_TRUE(h.ui.toasts.isEmpty());

    Harness msp(QStringLiteral("msp"));
    AccelerometerCalibrationController c(msp.telemetry.get());
    c.onStart();
    c.startCalibration();
    msp.settle();
    EXPECT_FALSE(c.isCalibrating());
    EXPECT_TRUE(msp.calls.isEmpty());
    EXPECT_EQ(msp.ui.messages(QStringLiteral("error")),
              QStringList{"The MSP link does not support this command; nothing was sent"});
    c.onClose();
}

TEST_F(AccelTest, AFailedConfirmationKeepsWaiting) {
    h.failing << QStringLiteral("accelPos");
    ctl.startCalibration();
    h.settle();
    ask(1);
    next();
    EXPECT_TRUE(ctl.isCalibrating());
    EXPECT_FALSE(ctl.canProceed());
    // The failed confirmation is not offered again, so the user can go on only when a new position
    // is requested.
    ask(2);
    EXPECT_TRUE(ctl.canProceed());
}

} // namespace
