/*
 * Drives a calibration run directly, without the page, by feeding it progress and report maps and
 * reading back its status, its message and the requests it sent. RunRig joins the run to the
 * harness's telemetry service and to a list of participating compasses that a test can change at
 * any moment. The answer to a request arrives through the event loop, so a test settles after a
 * start or an accept before it looks at the outcome. Time moves only when a test advances the
 * clock.
 */
#include "compass_harness.h"

#include "pages/calibration/compass/compass_calibration_run.h"

#include <gtest/gtest.h>

#include <functional>

using compasstest::CompassHarness;

namespace {

QVariantMap progress(int id, int pct) {
    return {{QStringLiteral("compass_id"), id}, {QStringLiteral("completion_pct"), pct}};
}

// The cases below use status 4 for a compass that succeeded and 5 for one that failed. An
// autosaved of 1 says that the vehicle has stored the result itself.
QVariantMap report(int id, int status, int autosaved) {
    return {{QStringLiteral("compass_id"), id},       {QStringLiteral("cal_status"), status},
            {QStringLiteral("autosaved"), autosaved}, {QStringLiteral("fitness"), 2.0},
            {QStringLiteral("ofs_x"), 10.0},          {QStringLiteral("ofs_y"), 20.0},
            {QStringLiteral("ofs_z"), 30.0}};
}

// The run on its own: no page, a telemetry service with a recording adapter, the compasses taking
// part as the test sets them, and the manual clock.
struct RunRig {
    // With false the run gets a null service while the harness keeps its own, so count() can still
    // show that no request went out. The lambda reads enabled through this, so a change made in
    // the middle of a run is seen at the next question.
    explicit RunRig(bool withTelemetry = true) {
        run = std::make_unique<CompassCalibrationRun>(CompassCalibrationRun::Environment{
            withTelemetry ? h.telemetry.get() : nullptr, [this] { return enabled; }});
    }
    // Settles after the jump, because a timer that expires may send a cancel request that still
    // has to be answered.
    void advance(int64_t ms) {
        h.clock.clock.advance(ms);
        CompassHarness::settle();
    }
    // Declared before run and so destroyed after it: the run's environment holds a raw pointer to
    // this harness's telemetry service.
    CompassHarness h;
    std::array<bool, 3> enabled{true, false, false};
    std::unique_ptr<CompassCalibrationRun> run;
};

TEST(CompassCalibrationRun, StatesOfARun) {
    using Step = std::function<void(RunRig &)>;
    const Step start = [](RunRig &r) {
        r.run->start();
        CompassHarness::settle();
    };
    struct Case {
        const char *what;
        std::vector<Step> steps;
        CompassCalStatus status;
        bool calibrating;
        int cancels;
        const char *message;
    };
    const Case cases[] = {
        {"started", {start}, CompassCalStatus::runningStepOne, true, 0, "Calibration step one: Please rotate aircraft"},
        {"a compass at 100 % is step two",
         {start, [](RunRig &r) { r.run->updateProgress(progress(0, 100)); }},
         CompassCalStatus::runningStepTwo,
         true,
         0,
         "Calibration step two: Fine calibrating"},
        {"cancelled before the start request went out: its answer is ignored",
         {[](RunRig &r) {
             // There is no settle between the two calls, so the cancel meets a start that is still
             // pending. When the start is answered later, it must not lift the run from failed to
             // step one.
             r.run->start();
             r.run->cancel();
             CompassHarness::settle();
         }},
         CompassCalStatus::failed,
         false,
         1,
         "Calibration cancelled"},
        {"the time limit",
         {start, [](RunRig &r) { r.advance(CompassCalibrationRun::kCalibrationLimitMs); }},
         CompassCalStatus::failed,
         false,
         1,
         "Calibration timed out after 15 minutes and was cancelled"},
        {"a failed report cancels 2 s later",
         {start, [](RunRig &r) { r.run->handleReport(report(0, 5, 0)); },
          [](RunRig &r) { r.advance(CompassCalibrationRun::kFailedReportCancelMs); }},
         CompassCalStatus::failed,
         false,
         1,
         "Calibration cancelled"},
        {"accepted once every compass taking part saved its result",
         {start, [](RunRig &r) { r.run->handleReport(report(0, 4, 1)); },
          [](RunRig &r) {
              // Compass 0 is the only one enabled by default, so its one autosaved report is
              // enough to offer the accept button. Success follows only when the accept request is
              // answered, hence the settle.
              EXPECT_TRUE(r.run->showAcceptButton());
              r.run->accept();
              CompassHarness::settle();
          }},
         CompassCalStatus::success,
         false,
         0,
         "Calibration completed"},
    };
    for (const Case &k : cases) {
        // A fresh rig per case keeps recorded calls and clock time from leaking into the next one,
        // so cancels is an exact count.
        RunRig r;
        for (const Step &step : k.steps)
            step(r);
        EXPECT_EQ(r.run->calStatus(), k.status) << k.what;
        EXPECT_EQ(r.run->isCalibrating(), k.calibrating) << k.what;
        // The time limit has to be armed just as long as the run is on, so both are held against
        // the same expected value.
        EXPECT_EQ(r.run->timeLimitActive(), k.calibrating) << k.what;
        EXPECT_EQ(r.h.count("magCancel"), k.cancels) << k.what;
        EXPECT_EQ(r.run->statusMessage(), QString::fromUtf8(k.message)) << k.what;
    }
}

// Which compasses take part is asked at each answer of the vehicle, not fixed at the start.
TEST(CompassCalibrationRun, CompassesTakingPartAreReadLive) {
    RunRig r;
    r.enabled = {true, true, false};
    r.run->start();
    CompassHarness::settle();
    r.run->updateProgress(progress(0, 80));
    // The average runs over the compasses taking part, and one that has not reported counts as 0:
    // (80 + 0) / 2 = 40.
    EXPECT_DOUBLE_EQ(r.run->calibrationProgress(), 40.0);
    r.run->handleReport(report(0, 4, 1));
    EXPECT_FALSE(r.run->showAcceptButton());
    // Changing the array notifies nobody. The run notices it with the next progress, now 100 / 1 =
    // 100, and the report is sent again so that acceptance is judged anew.
    r.enabled = {true, false, false};
    r.run->updateProgress(progress(0, 100));
    EXPECT_DOUBLE_EQ(r.run->calibrationProgress(), 100.0);
    r.run->handleReport(report(0, 4, 1));
    EXPECT_TRUE(r.run->showAcceptButton());
}

// Without a telemetry service nothing can go out: the start is refused as over a link that cannot
// carry it, with the reason shown, and the run ends.
TEST(CompassCalibrationRun, WithoutTelemetryTheStartEndsTheRun) {
    RunRig r(false);
    r.run->start();
    CompassHarness::settle();
    EXPECT_FALSE(r.run->isCalibrating());
    EXPECT_EQ(r.run->calStatus(), CompassCalStatus::failed);
    EXPECT_EQ(r.h.ui.messages("error").size(), 1);
    EXPECT_EQ(r.h.count("magStart"), 0);
}

} // namespace
