/*
 * Runs the RC calibration controller through its steps with simulated channel values. A confirmed
 * start leads to the instruction dialog, closing it starts the measuring of minimum and maximum,
 * and completing opens the trim dialog, whose closing triggers the parameter writes. The harness
 * records each write as text, so tests can compare content and order. Channel mapping and reversal
 * are read when the controller opens, so those parameters must be set before open().
 */
#include "calibration_harness.h"
#include "models/parameter.h"
#include "pages/calibration/controllers/rc_calibration_controller.h"

#include <gtest/gtest.h>

using caltest::Harness;
using Step = RCCalibrationController::RCCalibrationStep;

namespace {

class RcTest : public ::testing::Test {
protected:
    // Kept apart from construction so that a test can fill the vehicle's parameters first;
    // onStart() reads the mapping and the reversal flags.
    void open() {
        ctl = std::make_unique<RCCalibrationController>(h.telemetry.get());
        ctl->onStart();
    }
    ~RcTest() override {
        if (ctl)
            ctl->onClose();
    }
    void channels(std::vector<int> v) { h.writer.setRcChannels(std::move(v)); }
    void param(const char *name, double value) {
        h.writer.updateParameter(Parameter(QString::fromLatin1(name), value, {}, 0, 0, 9));
    }
    // Start confirmed and the instruction dialog closed: measuring.
    void startRun() {
        // The start only asks a question; the answer moves the run to preparing. A failed ASSERT
        // here leaves just this helper, and the calling test goes on.
        ctl->startCalibration();
        h.settle();
        h.answer(true);
        ASSERT_EQ(ctl->currentStep(), Step::preparing);
        ASSERT_TRUE(ctl->infoDialogOpen());
        ctl->closeInfoDialog();
        ASSERT_EQ(ctl->currentStep(), Step::calibrating);
    }
    void complete() {
        ctl->completeCalibration();
        ASSERT_EQ(ctl->currentStep(), Step::settingTrim);
        // Closing the trim dialog is what starts the writes, and settling lets them finish or fail
        // before the test looks.
        ctl->closeInfoDialog();
        h.settle();
    }
    QStringList writes() const { return h.calls.filter(QStringLiteral("set:")); }

    Harness h;
    std::unique_ptr<RCCalibrationController> ctl;
};

TEST_F(RcTest, BoundsAreExclusive) {
    open();
    startRun();
    const std::pair<int, bool> cases[] = {{800, false},  {801, true}, {2199, true},
                                          {2200, false}, {0, false},  {1500, true}};
    for (const auto &[value, accepted] : cases) {
        SCOPED_TRACE(value);
        // A known good value goes in first, so a rejected one shows up as 1234 still standing.
        channels({1234});
        channels({value});
        EXPECT_EQ(ctl->channelValue(0), accepted ? value : 1234);
    }
    // The rejected 0, 800 and 2200 left no trace in the range either.
    EXPECT_EQ(ctl->channelMin(0), 801);
    EXPECT_EQ(ctl->channelMax(0), 2199);
}

TEST_F(RcTest, EightMovingChannelsGiveTwentyFourWritesInOrderWithClampedTrims) {
    open();
    channels({1500, 1500}); // before the run: shown, not measured
    EXPECT_EQ(ctl->channelValue(0), 1500);
    startRun();
    // The minimum starts above any accepted reading, so the first real value always replaces it.
    EXPECT_EQ(ctl->channelMin(0), 3000);
    std::vector<int> low(18, 0), high(18, 0), mid(8, 1500);
    for (int i = 0; i < 8; ++i) {
        low[i] = 1000 + i;
        high[i] = 2000 - i;
    }
    channels(low); // 18 values: the first 16 count; 8..15 are 0 and ignored
    channels(high);
    channels(mid);
    // Channel index 8 only ever received 0, which is out of bounds, so its start value is
    // untouched.
    EXPECT_EQ(ctl->channelMin(8), 3000);
    ctl->completeCalibration();
    // Channel 1 moved beyond its range while the trim dialog was open: the nearer bound.
    std::vector<int> late = mid;
    // Both values are valid readings but lie outside the measured ranges. Channel 1 measured 1000
    // to 2000, so 2100 is saved as 2000; channel 2 measured 1001 to 1999, so 900 is saved as 1001.
    late[0] = 2100;
    late[1] = 900;
    channels(late);
    EXPECT_EQ(ctl->channelMax(0), 2000); // no widening outside the measuring step
    ctl->closeInfoDialog();
    h.settle();

    QStringList expected;
    for (int n = 1; n <= 8; ++n) {
        const int i = n - 1;
        const double trim = n == 1 ? 2000 : n == 2 ? 1001 : 1500;
        // Each channel is written completely, as minimum, maximum and trim, before the next one
        // starts: 8 times 3 gives the 24 writes.
        expected << QStringLiteral("set:RC%1_MIN=%2").arg(n).arg(1000 + i)
                 << QStringLiteral("set:RC%1_MAX=%2").arg(n).arg(2000 - i)
                 << QStringLiteral("set:RC%1_TRIM=%2").arg(n).arg(trim);
    }
    EXPECT_EQ(writes(), expected);
    EXPECT_EQ(ctl->channelTrim(8), 1500); // never seen: trim kept, not written
    EXPECT_EQ(ctl->currentStep(), Step::completed);
    EXPECT_FALSE(ctl->isCalibrating());
    EXPECT_EQ(ctl->statusMessage(), QStringLiteral("RC calibration completed!"));
    EXPECT_EQ(h.ui.messages(QStringLiteral("success")), QStringList{"RC calibration completed successfully!"});
}

// A run in which no channel moved far enough writes nothing and says so, not "completed".
TEST_F(RcTest, NothingWorthWritingSaysNothingWasSaved) {
    open();
    startRun();
    // With a single reading, minimum and maximum are equal, which leaves no range to save.
    channels({1500, 1600}); // each seen at one value only
    complete();
    EXPECT_TRUE(writes().isEmpty());
    EXPECT_FALSE(ctl->isCalibrating());
    EXPECT_EQ(ctl->currentStep(), Step::idle);
    EXPECT_EQ(ctl->statusMessage(), QStringLiteral("No channel moved far enough: nothing was saved"));
    EXPECT_TRUE(h.ui.messages(QStringLiteral("success")).isEmpty());
    EXPECT_EQ(h.ui.messages(QStringLiteral("warning")), QStringList{"No channel moved far enough: nothing was saved"});
}

TEST_F(RcTest, AFailedWriteStopsTheRunWithTheErrorToast) {
    open();
    h.failing << QStringLiteral("setParameter");
    startRun();
    channels({1100});
    channels({1900});
    complete();
    // The harness records the attempt even though it fails. The missing MAX and TRIM entries show
    // that the first error ends the sequence.
    EXPECT_EQ(writes(), QStringList{"set:RC1_MIN=1100"});
    EXPECT_EQ(ctl->currentStep(), Step::idle);
    EXPECT_EQ(ctl->statusMessage(), QStringLiteral("Calibration stopped"));
    EXPECT_EQ(h.ui.messages(QStringLiteral("error")),
              QStringList{"Failed to save calibration data: boom setParameter"});
}

TEST_F(RcTest, ReversalFailureKeepsTheFlippedFlagAndShowsTheToast) {
    param("RC2_REVERSED", 1.0);
    open();
    EXPECT_TRUE(ctl->channelReversed(1));
    ctl->toggleChannelReverse(0); // no run needed
    h.settle();
    EXPECT_TRUE(ctl->channelReversed(0));
    EXPECT_EQ(writes(), QStringList{"set:RC1_REVERSED=1"});
    h.failing << QStringLiteral("setParameter");
    ctl->toggleChannelReverse(1);
    // Checked before settling, so the flag has changed while the write is still pending.
    EXPECT_FALSE(ctl->channelReversed(1)); // flipped before the write
    h.settle();
    // The failed write does not turn the flag back: the page shows the new direction although the
    // vehicle did not take it.
    EXPECT_FALSE(ctl->channelReversed(1));
    EXPECT_EQ(writes().last(), QStringLiteral("set:RC2_REVERSED=0"));
    EXPECT_EQ(h.ui.messages(QStringLiteral("error")), QStringList{"Unable to set channel reverse: boom setParameter"});
}

TEST_F(RcTest, TileNamesAndColoursWithRollAndThrottleOnTheSameChannel) {
    param("RCMAP_ROLL", 3);
    param("RCMAP_THROTTLE", 3.2);
    param("RCMAP_YAW", 5);
    open();
    // Roll and throttle share channel 3, and the tile shows roll. Names take a zero-based index
    // but print the channel number from one.
    EXPECT_EQ(ctl->getChannelName(2), QStringLiteral("Roll (RC3)"));
    EXPECT_EQ(ctl->getChannelColor(2), QColor(0xF44336));
    EXPECT_EQ(ctl->getChannelName(0), QStringLiteral("Channel 1"));
    EXPECT_EQ(ctl->getChannelColor(0), QColor(0x9E9E9E));
    EXPECT_EQ(ctl->getChannelName(1), QStringLiteral("Pitch (RC2)"));
    EXPECT_EQ(ctl->getChannelName(4), QStringLiteral("Yaw (RC5)"));
    EXPECT_EQ(ctl->getChannelName(3), QStringLiteral("Channel 4"));
    ctl->toggleChannelReverse(2);
    // No settling is needed, as the colour follows the flag, which flips before the write.
    EXPECT_EQ(ctl->getChannelColor(2), QColor(0xFF9800)); // reversed roll is orange
}

TEST_F(RcTest, ProgressAndBadMappingValue) {
    param("RCMAP_ROLL", 2);
    param("RCMAP_PITCH", std::numeric_limits<double>::quiet_NaN());
    param("RCMAP_THROTTLE", 7);
    open();
    // Reading stops at the NaN in the pitch mapping. Roll was already taken as 2, while throttle
    // keeps its default 3 and never sees the 7.
    EXPECT_EQ(ctl->rollChannel(), 2);  // set before the error
    EXPECT_EQ(ctl->pitchChannel(), 2); // default
    EXPECT_EQ(ctl->throttleChannel(), 3);
    EXPECT_EQ(h.ui.messages(QStringLiteral("error")),
              QStringList{"Unable to read RC channel mapping parameters, using default settings"});
    // Progress is (value - 1000) / 1000, held between 0 and 1: 1500 gives 0.5, while 900 and 2150
    // are accepted readings that end up at the limits.
    const std::pair<int, double> cases[] = {{900, 0.0}, {1000, 0.0}, {1500, 0.5}, {2000, 1.0}, {2150, 1.0}};
    for (const auto &[value, progress] : cases) {
        channels({value});
        EXPECT_DOUBLE_EQ(ctl->getChannelProgress(0), progress) << value;
    }
}

TEST_F(RcTest, DeclinedStartChangesNothingAndStatusTextsShowOnlyInARun) {
    open();
    h.writer.setStatusText(QStringLiteral("outside"));
    EXPECT_TRUE(ctl->statusMessage().isEmpty());
    ctl->startCalibration();
    h.settle();
    h.answer(false);
    EXPECT_FALSE(ctl->isCalibrating());
    EXPECT_EQ(ctl->currentStep(), Step::idle);
    // A declined start must leave the controller able to begin a new run.
    startRun();
    h.writer.setStatusText(QStringLiteral("RC ok"));
    EXPECT_EQ(ctl->statusMessage(), QStringLiteral("RC ok"));
    ctl->stopCalibration();
    EXPECT_EQ(ctl->statusMessage(), QStringLiteral("Calibration stopped"));
}

} // namespace
