/*
 * Runs compass calibration through the page's controller: commands go in by its methods, the
 * vehicle's feedback by the telemetry writer, and the tests compare status, texts, buttons and
 * recorded requests. The usual path is a start, a settle, some progress or report maps, and then
 * an accept or a cancel. Feedback takes effect at once, while the outcome of a request needs a
 * settle. The fixture's vehicle has two compasses in use, so a good report from one of them is not
 * enough to offer the accept button.
 */
#include "compass_harness.h"

#include <gtest/gtest.h>

using compasstest::CompassHarness;

namespace {

// Ids count from 0 while the result lines count from 1, so id 0 is shown as Compass 1. The id and
// percentage are inserted last and replace entries of the same name in extra.
QVariantMap progress(int id, int pct, QVariantMap extra = {}) {
    extra.insert(QStringLiteral("compass_id"), id);
    extra.insert(QStringLiteral("completion_pct"), pct);
    return extra;
}

// The offsets exercise rounding to one decimal: 12.34 is shown as 12.3 and 100.06 as 100.1. Status
// 4 is shown as Success, 5 leads to a delayed cancel, and 6 only to advice.
QVariantMap report(int id, int status, int autosaved, double fitness = 3.25) {
    return {{QStringLiteral("compass_id"), id},       {QStringLiteral("cal_status"), status},
            {QStringLiteral("autosaved"), autosaved}, {QStringLiteral("fitness"), fitness},
            {QStringLiteral("ofs_x"), 12.34},         {QStringLiteral("ofs_y"), -5.0},
            {QStringLiteral("ofs_z"), 100.06}};
}

class CompassRun : public ::testing::Test {
protected:
    void SetUp() override { h.setTwoCompassVehicle(); }
    // Returns after the start request has been answered: the run is then in step one, or already
    // cancelled if a failure for magStart was set before the call.
    CompassCalibrationController &started() {
        auto &c = h.start();
        c.startCalibration();
        h.settle();
        return c;
    }
    TelemetryData &data() { return h.telemetry->telemetryData(); }
    TelemetryWriter &writer() { return h.writer; }
    CompassHarness h;
};

TEST_F(CompassRun, StartIsRefusedInOrder) {
    struct Case {
        std::vector<std::pair<const char *, double>> params;
        bool linkUp;
        const char *toast;
    };
    // Each row removes one obstacle from the row before, and the link is down in all three. As
    // just one toast may appear, this pins the order of the checks: magnetometer, then enabled
    // compasses, then link.
    const Case cases[] = {
        {{{"MAG_ENABLE", 0}, {"COMPASS_USE", 0}, {"COMPASS_USE2", 0}},
         false,
         "Magnetometer is disabled, please enable it first"},
        {{{"COMPASS_USE", 0}, {"COMPASS_USE2", 0}}, false, "No compass enabled, please enable at least one compass"},
        {{}, false, "Not connected to aircraft"},
    };
    for (const Case &k : cases) {
        // A harness of its own per row, so the error list holds only that row's toast.
        CompassHarness hh;
        hh.setTwoCompassVehicle();
        hh.setParams(k.params);
        hh.linkUp = k.linkUp;
        auto &c = hh.start();
        c.startCalibration();
        hh.settle();
        EXPECT_EQ(hh.ui.messages("error"), QStringList{QString::fromLatin1(k.toast)});
        EXPECT_FALSE(c.isCalibrating());
        // A refusal by these checks leaves the status at notStarted, whereas a run that began and
        // could not go on ends as failed.
        EXPECT_EQ(c.calStatus(), CompassCalStatus::notStarted);
        EXPECT_EQ(hh.count("magStart"), 0);
    }
}

TEST_F(CompassRun, WithoutMagEnableListedTheMagnetometerIsNotAsked) {
    // setTwoCompassVehicle lists MAG_ENABLE; a vehicle without it starts even though the mirror
    // still holds its default.
    CompassHarness hh;
    hh.setParams({{"COMPASS_OFS_X", 5}, {"COMPASS_USE", 1}, {"COMPASS_DEV_ID", 97539}});
    auto &c = hh.start();
    EXPECT_FALSE(c.magEnableSupported());
    // Even an explicit false must not block the start, because the vehicle never listed the
    // parameter.
    c.setMagEnable(false);
    c.startCalibration();
    hh.settle();
    EXPECT_TRUE(c.isCalibrating());
}

TEST_F(CompassRun, StartSendsTheRequestAndEntersStepOne) {
    auto &c = h.start();
    c.startCalibration();
    EXPECT_TRUE(c.isCalibrating());
    // Before the answer arrives the run already counts as calibrating and can be cancelled. Only a
    // successful answer takes it to step one.
    EXPECT_EQ(c.calStatus(), CompassCalStatus::waitingToStart);
    EXPECT_TRUE(c.showCancelButton());
    EXPECT_EQ(c.statusMessage(), QStringLiteral("Starting calibration..."));
    h.settle();
    EXPECT_EQ(h.count("magStart"), 1);
    EXPECT_EQ(c.calStatus(), CompassCalStatus::runningStepOne);
    EXPECT_EQ(c.statusMessage(), QStringLiteral("Calibration step one: Please rotate aircraft"));
    EXPECT_TRUE(c.calibrationTimerActive());
}

TEST_F(CompassRun, AFailedStartRequestCancels) {
    // Has to be set before started(), since the adapter picks its answer at the moment of the
    // call. The run then ends as cancelled, and a cancel request goes out even though the start
    // itself failed.
    h.failures.insert(QStringLiteral("magStart"), QStringLiteral("no route"));
    auto &c = started();
    EXPECT_FALSE(c.isCalibrating());
    EXPECT_EQ(c.calStatus(), CompassCalStatus::failed);
    EXPECT_EQ(c.statusMessage(), QStringLiteral("Calibration cancelled"));
    EXPECT_EQ(h.count("magCancel"), 1);
}

TEST_F(CompassRun, ProgressFormulaAndStepTwo) {
    // One compass enabled: the overall figure is its bar's, in either step (the vehicle's
    // figure already spans both).
    h.setParam(QStringLiteral("COMPASS_USE2"), 0);
    // Compass 2 was switched off before the start, so the average has a single term and 50 % stays
    // 50 instead of becoming 25.
    auto &c = started();
    writer().setMagCalProgress(progress(0, 50));
    EXPECT_EQ(c.compass1Progress(), 50);
    EXPECT_DOUBLE_EQ(c.calibrationProgress(), 50.0);
    EXPECT_EQ(c.statusMessage(), QStringLiteral("Calibration progress: 50.0%"));
    writer().setMagCalProgress(progress(0, 100));
    // Reaching 100 % moves the run on to fine calibration; it does not finish it.
    EXPECT_EQ(c.calStatus(), CompassCalStatus::runningStepTwo);
    EXPECT_EQ(c.statusMessage(), QStringLiteral("Calibration step two: Fine calibrating"));
    // A lower figure after 100 % is shown as it comes, so the message goes back to a percentage
    // while the run stays in step two.
    writer().setMagCalProgress(progress(0, 50));
    EXPECT_EQ(c.statusMessage(), QStringLiteral("Calibration progress: 50.0%"));
    // No way back to step one.
    writer().setMagCalProgress(progress(0, 100, {{QStringLiteral("attempt"), 2}}));
    EXPECT_EQ(c.calStatus(), CompassCalStatus::runningStepTwo);
}

TEST_F(CompassRun, TwoCompassesAverageAndUnknownIdsOnlyAddLines) {
    auto &c = started();
    // Bars of 86 % and 77 %: the overall figure lies between them.
    writer().setMagCalProgress(progress(0, 86));
    writer().setMagCalProgress(progress(1, 77));
    // (86 + 77) / 2 = 81.5, shown with one decimal.
    EXPECT_EQ(c.statusMessage(), QStringLiteral("Calibration progress: 81.5%"));
    writer().setMagCalProgress(progress(1, 40));
    writer().setMagCalProgress(progress(0, 100));
    // (100 + 40) / 2 = 70. One compass at 100 % is enough for step two, even while the other is
    // still behind.
    EXPECT_DOUBLE_EQ(c.calibrationProgress(), 70.0);
    EXPECT_EQ(c.statusMessage(), QStringLiteral("Calibration step two: Fine calibrating"));
    const int lines = c.calibrationResults().size();
    // Id 3 belongs to none of the three compasses: it adds result lines but must leave the bars as
    // they are.
    writer().setMagCalProgress(progress(3, 10));
    EXPECT_EQ(c.compass1Progress(), 100);
    EXPECT_EQ(c.compass2Progress(), 40);
    EXPECT_GT(c.calibrationResults().size(), lines);
    // A map without its compass id is logged and changes nothing else.
    const int before = c.calibrationResults().size();
    writer().setMagCalProgress({{QStringLiteral("completion_pct"), 5}});
    EXPECT_EQ(c.calibrationResults().size(), before);
}

TEST_F(CompassRun, SamplingMaskAndDirectionLines) {
    auto &c = started();
    // The mask has ten entries but only six directions have names, so the trailing 9s leave no
    // line. An entry above 0 counts as sampled: 255 and 3 get a tick, 0 gets a circle. The
    // calibration mask 5 is written in binary, padded to eight digits. The direction (1, 0, 0)
    // gives pitch 0, yaw 0 and the word Forward.
    writer().setMagCalProgress(
        progress(0, 20,
                 {{QStringLiteral("cal_status"), 2},
                  {QStringLiteral("attempt"), 1},
                  {QStringLiteral("cal_mask"), 5},
                  {QStringLiteral("completion_mask"), QVariantList{255, 0, 3, 0, 0, 0, 9, 9, 9, 9}},
                  {QStringLiteral("direction_x"), 1.0},
                  {QStringLiteral("direction_y"), 0.0},
                  {QStringLiteral("direction_z"), 0.0}}));
    // The whole list is compared, so the order of the lines is fixed as well as their text.
    const QStringList expected{
        QStringLiteral("Compass 1 Progress:20% Attempt:1"),
        QStringLiteral("Compass 1 Status: Running step one"),
        QStringLiteral("Compass 1 Sampling Status:"),
        QStringLiteral("  ✓Front (255)"),
        QStringLiteral("  ○Back (0)"),
        QStringLiteral("  ✓Right (3)"),
        QStringLiteral("  ○Left (0)"),
        QStringLiteral("  ○Up (0)"),
        QStringLiteral("  ○Down (0)"),
        QStringLiteral("Completed Directions: Front, Right"),
        QStringLiteral("Pending Directions: Back, Left, Up, Down"),
        QStringLiteral("Compass 1 Suggested Direction Vector: X:1.00, Y:0.00, Z:0.00"),
        QStringLiteral("Suggested Angles: Pitch 0.0°, Yaw 0.0°"),
        QStringLiteral("Movement Suggestion: Please move towards Forward"),
        QStringLiteral("Compass 1 Calibration Mask: 00000101"),
    };
    EXPECT_EQ(QStringList(c.calibrationResults().begin(), c.calibrationResults().end()), expected);

    // Emptied first, so that the checks below see only the lines of compass 2.
    c.clearCalibrationResults();
    // Three mask entries cover only the first three directions: Front is done, Back and Right are
    // pending, and the others are not mentioned. A direction of 0.05 on each axis leaves no vector
    // line. 511 takes nine binary digits, which shows that eight is a minimum width and nothing is
    // cut off.
    writer().setMagCalProgress(progress(1, 20,
                                        {{QStringLiteral("cal_mask"), 511},
                                         {QStringLiteral("completion_mask"), QVariantList{1, 0, 0}},
                                         {QStringLiteral("direction_x"), 0.05},
                                         {QStringLiteral("direction_y"), 0.05},
                                         {QStringLiteral("direction_z"), 0.05}}));
    const QStringList second(c.calibrationResults().begin(), c.calibrationResults().end());
    EXPECT_TRUE(second.contains(QStringLiteral("Pending Directions: Back, Right")));
    EXPECT_FALSE(second.join(QLatin1Char('\n')).contains(QStringLiteral("Vector")));
    EXPECT_EQ(second.last(), QStringLiteral("Compass 2 Calibration Mask: 111111111"));
}

TEST_F(CompassRun, AcceptableWhenEveryEnabledCompassAutosaved) {
    auto &c = started();
    writer().setMagCalReport(report(0, 4, 1));
    EXPECT_FALSE(c.showAcceptButton()); // compass 2 has not reported yet
    writer().setMagCalReport(report(1, 4, 0));
    EXPECT_FALSE(c.showAcceptButton()); // not saved by the vehicle
    // A later report for the same compass replaces the earlier one, so its autosaved going from 0
    // to 1 is what completes the set.
    writer().setMagCalReport(report(1, 4, 1, 4.5));
    EXPECT_TRUE(c.showAcceptButton());
    EXPECT_EQ(c.statusMessage(), QStringLiteral("Calibration complete, please review results and accept"));
    // Being ready to accept is a separate flag: the run keeps its step until the accept request
    // has been answered.
    EXPECT_EQ(c.calStatus(), CompassCalStatus::runningStepOne);
    EXPECT_EQ(c.calibrationResults().last(),
              QStringLiteral("Compass 2: Offset(12.3, -5.0, 100.1), Fitness: 4.50, Status: Success"));

    c.acceptCalibration();
    h.settle();
    EXPECT_EQ(h.count("magAccept"), 1);
    EXPECT_EQ(c.calStatus(), CompassCalStatus::success);
    EXPECT_FALSE(c.isCalibrating());
    EXPECT_TRUE(c.calibrationCompleted());
    EXPECT_EQ(c.statusMessage(), QStringLiteral("Calibration completed"));
    EXPECT_FALSE(c.calibrationTimerActive());
    EXPECT_FALSE(c.calibrationResults().isEmpty()); // kept after a success

    // The restart prompt: "Restart Now" reboots.
    ASSERT_EQ(h.ui.questionTitles(), QStringList{QStringLiteral("Restart Required")});
    // The assertion above stops the test when no question was asked, since first() needs a list
    // that is not empty.
    EXPECT_EQ(h.ui.questions.first().cancelText, QStringLiteral("Restart Later"));
    EXPECT_EQ(h.ui.questions.first().confirmText, QStringLiteral("Restart Now"));
    // Answering also settles, so the reboot request has been recorded by the next line.
    h.answer(true);
    EXPECT_EQ(h.count("reboot"), 1);
    EXPECT_EQ(h.ui.messages("info"), QStringList{QStringLiteral("Rebooting autopilot...")});
}

TEST_F(CompassRun, StatusTextMakesItAcceptableAndLaterSkipsTheReboot) {
    auto &c = started();
    // The text is enough on its own: neither compass has sent a report, yet the accept button
    // appears.
    writer().updateStatusText(QStringLiteral("Compass calibration complete"), 6);
    EXPECT_TRUE(c.showAcceptButton());
    c.acceptCalibration();
    h.settle();
    h.answer(false);
    EXPECT_EQ(h.count("reboot"), 0);
    EXPECT_EQ(h.ui.messages("info"),
              QStringList{QStringLiteral(
                  "Please remember to manually restart the autopilot later for calibration settings to take effect")});
}

TEST_F(CompassRun, AFailedAcceptKeepsTheRun) {
    auto &c = started();
    writer().updateStatusText(QStringLiteral("Compass calibration complete"), 6);
    // Set after the start has gone through, so that only the accept fails.
    h.failures.insert(QStringLiteral("magAccept"), QStringLiteral("no route"));
    c.acceptCalibration();
    h.settle();
    // The run stays open with both buttons, so the user can accept again or cancel. No restart is
    // offered, because the vehicle has not confirmed the accept.
    EXPECT_TRUE(c.isCalibrating());
    EXPECT_TRUE(c.showAcceptButton());
    EXPECT_TRUE(c.showCancelButton());
    EXPECT_TRUE(h.ui.questions.isEmpty());
}

TEST_F(CompassRun, FailedReportCancelsAfterTwoSeconds) {
    auto &c = started();
    writer().setMagCalReport(report(0, 5, 0));
    const QStringList lines(c.calibrationResults().begin(), c.calibrationResults().end());
    EXPECT_EQ(
        lines.last(),
        QStringLiteral("Suggestion: Check hardware connections, ensure sensors are working properly, then retry"));
    // The wait is 2000 ms: at 1999 the run still stands, and one more millisecond cancels it.
    h.clock.clock.advance(1999);
    EXPECT_TRUE(c.isCalibrating());
    h.clock.clock.advance(1);
    h.settle();
    EXPECT_FALSE(c.isCalibrating());
    EXPECT_EQ(c.calStatus(), CompassCalStatus::failed);
    // A cancel empties the result lines, while a success keeps them.
    EXPECT_TRUE(c.calibrationResults().isEmpty());
    EXPECT_EQ(h.count("magCancel"), 1);
}

TEST_F(CompassRun, BadOrientationAdvisesAndGoesOn) {
    auto &c = started();
    // Status 6 schedules no cancel. 5000 ms is well past the 2000 ms after which status 5 would
    // have ended the run.
    writer().setMagCalReport(report(0, 6, 0));
    h.clock.clock.advance(5000);
    EXPECT_TRUE(c.isCalibrating());
    EXPECT_TRUE(c.calibrationResults().last().startsWith(QStringLiteral("Suggestion: Ensure the aircraft")));
}

TEST_F(CompassRun, FailedReportThenFailureTextCancelsTwice) {
    auto &c = started();
    writer().setMagCalReport(report(0, 5, 0));
    // This text ends the run at once, while the cancel planned by the report is still waiting for
    // its time.
    writer().updateStatusText(QStringLiteral("Compass calibration failed"), 3);
    EXPECT_FALSE(c.isCalibrating());
    h.clock.clock.advance(2000);
    h.settle();
    // One cancel comes from the text and one from the report's timer, which fires although the run
    // is over: 1 + 1 = 2.
    EXPECT_EQ(h.count("magCancel"), 2);
    EXPECT_EQ(c.statusMessage(), QStringLiteral("Calibration cancelled"));
}

TEST_F(CompassRun, DeferredCancelLeavesANewerRunAlone) {
    auto &c = started();
    writer().setMagCalReport(report(0, 5, 0));
    // The first run ends while its delayed cancel is still pending, and a second run starts before
    // that falls due. The delayed cancel is meant for the run that planned it, so the new run has
    // to survive the 2000 ms.
    c.cancelCalibration();
    c.startCalibration();
    h.settle();
    h.clock.clock.advance(2000);
    EXPECT_TRUE(c.isCalibrating());
}

TEST_F(CompassRun, DeferredCancelStillReachesTheVehicleAfterThePageClosed) {
    auto &c = started();
    writer().setMagCalReport(report(0, 5, 0));
    c.onClose();
    // The controller is destroyed before the 2000 ms have passed, so the delayed cancel must not
    // depend on it; the service it goes through is still alive. The reference c is dangling from
    // here on and is not used again.
    h.controller.reset();
    h.clock.clock.advance(2000);
    EXPECT_EQ(h.count("magCancel"), 1);
}

TEST_F(CompassRun, TimeLimitCancels) {
    auto &c = started();
    writer().setMagCalProgress(progress(0, 30));
    // The limit is tested on both sides: one millisecond short of it the run goes on, and at the
    // exact value it ends.
    h.clock.clock.advance(CompassCalibrationController::kCalibrationLimitMs - 1);
    EXPECT_TRUE(c.isCalibrating());
    h.clock.clock.advance(1);
    h.settle();
    EXPECT_FALSE(c.isCalibrating());
    EXPECT_EQ(c.calStatus(), CompassCalStatus::failed);
    // A timeout sends a cancel like the user's own, but keeps a message that tells the two apart.
    EXPECT_EQ(c.statusMessage(), QStringLiteral("Calibration timed out after 15 minutes and was cancelled"));
    EXPECT_EQ(h.count("magCancel"), 1);
}

TEST_F(CompassRun, ClosingThePageStopsTheLimitButSendsNothing) {
    auto &c = started();
    c.onClose();
    EXPECT_FALSE(c.calibrationTimerActive());
    // Passing the full limit shows that the timer was really stopped: had it fired, a cancel would
    // have been recorded.
    h.clock.clock.advance(CompassCalibrationController::kCalibrationLimitMs);
    EXPECT_EQ(h.count("magCancel"), 0);
    // Feedback after close is not followed.
    writer().setMagCalProgress(progress(0, 30));
    EXPECT_EQ(c.compass1Progress(), 0);
}

TEST_F(CompassRun, FeedbackOutsideARunIsIgnoredAndBadReportsLeaveALine) {
    auto &c = h.start();
    // The page is open but no run has begun, so both maps are dropped without moving a bar or
    // adding a line.
    writer().setMagCalProgress(progress(0, 30));
    writer().setMagCalReport(report(0, 4, 1));
    EXPECT_EQ(c.compass1Progress(), 0);
    EXPECT_TRUE(c.calibrationResults().isEmpty());

    c.startCalibration();
    h.settle();
    QVariantMap bad = report(0, 4, 1);
    // A report without its fitness cannot be read. It leaves a line with the reason, and the run
    // goes on as if waiting for the next one.
    bad.remove(QStringLiteral("fitness"));
    writer().setMagCalReport(bad);
    EXPECT_TRUE(c.calibrationResults().last().startsWith(QStringLiteral("Could not read a calibration report: ")));
    EXPECT_TRUE(c.isCalibrating());
}

} // namespace

namespace {

// Which buttons and whether the progress box show, for each combination of the run's flags.
TEST(CompassPanel, ButtonVisibilityTable) {
    // The first three fields are the flags set on the controller, the last four what should then
    // be visible. Start shows exactly when no run is on, and the progress box exactly when one is.
    // Accept and cancel need both a run and their own flag, so the first row hides them although
    // both flags are set.
    struct Case {
        bool calibrating, accept, cancel;
        bool start, acceptShown, cancelShown, progress;
    };
    const Case cases[] = {
        {false, true, true, true, false, false, false}, {false, false, false, true, false, false, false},
        {true, false, true, false, false, true, true},  {true, true, true, false, true, true, true},
        {true, true, false, false, true, false, true},  {true, false, false, false, false, false, true},
    };
    // One page serves all rows, because each row sets all three flags and nothing is left over
    // from the row before.
    CompassHarness h;
    auto &c = h.start();
    for (const Case &k : cases) {
        c.setIsCalibrating(k.calibrating);
        c.setShowAcceptButton(k.accept);
        c.setShowCancelButton(k.cancel);
        EXPECT_EQ(c.startButtonVisible(), k.start);
        EXPECT_EQ(c.acceptButtonVisible(), k.acceptShown);
        EXPECT_EQ(c.cancelButtonVisible(), k.cancelShown);
        EXPECT_EQ(c.progressVisible(), k.progress);
    }
}

// Over a link that cannot carry the calibration the start is refused with the reason and the
// run ends instead of waiting for feedback that never comes.
TEST(CompassPanel, StartOverALinkWithoutCalibrationEndsTheRun) {
    CompassHarness h;
    h.setTwoCompassVehicle();
    // The adapter for this name records as before, but its supports() refuses the calibration. It
    // is chosen before the page starts.
    h.telemetry->setAdapter(QStringLiteral("msp"));
    auto &c = h.start();
    c.startCalibration();
    h.settle();
    EXPECT_FALSE(c.isCalibrating());
    // The link itself is up, so the start passes the page's own checks and the run begins. The
    // refusal therefore ends it as failed, not as notStarted, and no request reaches the adapter.
    EXPECT_EQ(c.calStatus(), CompassCalStatus::failed);
    EXPECT_EQ(h.count("magStart"), 0);
    // Stops the test here if there is no toast, because the next check reads the first one.
    ASSERT_EQ(h.ui.messages("error").size(), 1);
    EXPECT_TRUE(h.ui.messages("error").first().contains(QStringLiteral("MSP")))
        << h.ui.messages("error").first().toStdString();
}

} // namespace
