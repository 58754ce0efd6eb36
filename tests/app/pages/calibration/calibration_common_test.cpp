/*
 * Pins down the helpers that the calibration pages share: sending a command only over a link that
 * carries it, refusing to calibrate while armed, and asking for a restart. The restart prompt
 * opens a question, sends the reboot only on a yes, and reports the result both as an outcome in a
 * future and as a toast. A command the link cannot carry fails its future at once without reaching
 * the adapter, and the prompt turns that failure into an outcome of its own.
 */
#include "calibration_harness.h"
#include "pages/calibration/calibration_common.h"
#include "utils/future_util.h"

#include <gtest/gtest.h>

using caltest::Harness;
using namespace CalibrationCommon;

namespace {

// One row of the restart table: the user's answer and the reboot's fate, then the outcome, the
// single toast and the adapter call that must follow.
struct PromptCase {
    const char *name;
    int answer; // 1 confirm, 0 cancel, -1 dismissed (host gone)
    bool rebootFails;
    RestartOutcome outcome;
    const char *toastKind;
    const char *toastText;
    // True for a failing reboot as well, because the adapter records the call before it returns
    // the error.
    bool rebootSent;
};

TEST(CalibrationCommonTest, RestartPromptTable) {
    const PromptCase cases[] = {
        {"confirm, reboot succeeds", 1, false, RestartOutcome::rebootRequested, "info", "Rebooting autopilot...", true},
        {"confirm, reboot fails", 1, true, RestartOutcome::rebootFailed, "error", "Failed to reboot autopilot", true},
        {"cancel", 0, false, RestartOutcome::later, "info",
         "Please remember to manually restart the autopilot later for calibration settings to take effect", false},
        {"dismissed", -1, false, RestartOutcome::later, "info",
         "Please remember to manually restart the autopilot later for calibration settings to take effect", false},
    };
    for (const PromptCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A new harness per row, so questions, toasts and calls start empty and the counts below
        // are exact.
        Harness h;
        if (c.rebootFails)
            h.failing << QStringLiteral("reboot");
        QFuture<RestartOutcome> done = promptRestart(*h.telemetry, &h.ctx);
        h.settle();
        ASSERT_EQ(h.ui.questions.size(), 1);
        const testsupport::UiRecorder::Question &asked = h.ui.questions.first();
        EXPECT_EQ((QStringList{asked.title, asked.cancelText, asked.confirmText}),
                  (QStringList{"Restart Required", "Restart Later", "Restart Now"}));
        if (c.answer < 0) {
            // A dismissed dialog gives the same false as "Restart Later", so both rows expect the
            // same outcome and reminder.
            h.ui.answer(false); // closed without a choice
            h.settle();
        } else {
            h.answer(c.answer == 1);
        }
        // Asking an unfinished future for its result would block the test, so this has to stop it
        // first.
        ASSERT_TRUE(done.isFinished());
        EXPECT_EQ(done.result(), c.outcome);
        ASSERT_EQ(h.ui.toasts.size(), 1);
        EXPECT_EQ(h.ui.toasts.first().kind, QLatin1String(c.toastKind));
        EXPECT_EQ(h.ui.toasts.first().message, QString::fromUtf8(c.toastText));
        EXPECT_EQ(h.calls.contains(QStringLiteral("reboot")), c.rebootSent);
    }
}

// A dialog that no host can show is answered false at once: the reminder, no reboot.
TEST(CalibrationCommonTest, RestartPromptWithoutAHostRemindsAndSendsNothing) {
    Harness h;
    UiUtil::instance().detachConfirmHost();
    QFuture<RestartOutcome> done = promptRestart(*h.telemetry, &h.ctx);
    h.settle();
    // The host belongs to a shared instance. It is attached again before the checks, because a
    // failing ASSERT leaves the test at once and later tests would find no host.
    UiUtil::instance().attachConfirmHost();
    ASSERT_TRUE(done.isFinished());
    EXPECT_EQ(done.result(), RestartOutcome::later);
    EXPECT_TRUE(h.calls.isEmpty());
}

// Over MSP and CRSF a reboot sends nothing: the prompt says so instead of "Rebooting".
TEST(CalibrationCommonTest, RestartOnALinkWithoutRebootSaysItIsUnsupported) {
    for (const char *protocol : {"msp", "crsf"}) {
        SCOPED_TRACE(protocol);
        Harness h(QString::fromLatin1(protocol));
        QFuture<RestartOutcome> done = promptRestart(*h.telemetry, &h.ctx);
        h.settle();
        // The question is asked on these links too; the refusal comes only after the yes.
        h.answer(true);
        ASSERT_TRUE(done.isFinished());
        EXPECT_EQ(done.result(), RestartOutcome::unsupportedLink);
        EXPECT_TRUE(h.calls.isEmpty());
        EXPECT_TRUE(h.ui.messages(QStringLiteral("info")).isEmpty());
        ASSERT_EQ(h.ui.messages(QStringLiteral("error")).size(), 1);
        EXPECT_EQ(h.ui.messages(QStringLiteral("error")).first(),
                  QStringLiteral("The %1 link does not support this command; nothing was sent")
                      .arg(QString::fromLatin1(protocol).toUpper()));
    }
}

// Only a MAVLink link carries the calibration and reboot commands; every other link (and no
// link at all) is refused before anything reaches the adapter.
TEST(CalibrationCommonTest, CommandsGoOutOnlyOverMavlink) {
    // Pairs each command with the entry the adapter records for it.
    const std::pair<CalibrationCommand, const char *> commands[] = {
        {CalibrationCommand::accelerometerStart, "accel"}, {CalibrationCommand::accelerometerPosition, "accelPos:4"},
        {CalibrationCommand::boardLevel, "level"},         {CalibrationCommand::airspeed, "airspeed"},
        {CalibrationCommand::compassStart, "magStart"},    {CalibrationCommand::compassAccept, "magAccept"},
        {CalibrationCommand::compassCancel, "magCancel"},  {CalibrationCommand::reboot, "reboot"},
    };
    // With the empty name the harness sets no adapter at all, which gives the case of no link.
    for (const char *protocol : {"mavlink", "msp", "crsf", ""}) {
        const bool carried = QLatin1String(protocol) == QLatin1String("mavlink");
        for (const auto &[command, call] : commands) {
            SCOPED_TRACE(std::string(protocol) + " " + call);
            Harness h(QString::fromLatin1(protocol));
            EXPECT_EQ(linkCarries(*h.telemetry, command), carried);
            // The argument 4 is passed with every command but shows up only in the position entry,
            // "accelPos:4".
            QFuture<void> f = send(*h.telemetry, command, 4);
            ASSERT_TRUE(f.isFinished());
            const QString error = futureErrorText(f);
            if (carried) {
                EXPECT_EQ(h.calls, QStringList{QString::fromLatin1(call)});
                EXPECT_TRUE(error.isEmpty()) << error.toStdString();
            } else {
                EXPECT_TRUE(h.calls.isEmpty());
                // An empty protocol has no name to put into the message, so it gets a text of its
                // own.
                EXPECT_EQ(error, *protocol
                                     ? QStringLiteral("The %1 link does not support this command; nothing was sent")
                                           .arg(QString::fromLatin1(protocol).toUpper())
                                     : QStringLiteral("No vehicle link: nothing was sent"));
                try {
                    // Waiting on a failed future rethrows its stored exception, so its kind can be
                    // checked as well as its text.
                    f.waitForFinished();
                } catch (const std::exception &e) {
                    EXPECT_TRUE(isUnsupportedLink(e));
                }
            }
        }
    }
}

TEST(CalibrationCommonTest, ArmingRefusalShowsOnlyTheToast) {
    Harness h;
    EXPECT_FALSE(refuseWhileArmed(h.data()));
    EXPECT_TRUE(h.ui.toasts.isEmpty());
    h.writer.setArmed(true);
    // One call both decides and tells the user, so a caller needs no message of its own.
    EXPECT_TRUE(refuseWhileArmed(h.data()));
    ASSERT_EQ(h.ui.toasts.size(), 1);
    EXPECT_EQ(h.ui.toasts.first().kind, QStringLiteral("error"));
    EXPECT_EQ(h.ui.toasts.first().message, QStringLiteral("Cannot calibrate while armed"));
    EXPECT_TRUE(h.calls.isEmpty());
}

} // namespace
