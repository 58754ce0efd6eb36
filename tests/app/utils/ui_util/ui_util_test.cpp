/*
 * Drives the UiUtil singleton through its toast and confirm operations and checks what comes out
 * of its signals. Toasts raised through UiUtil or ToastSink are observed on toastRequested, whose
 * arguments run kind name, title, message, duration. Confirm questions go out on confirmRequested
 * with an id and come back through answerConfirm, which settles the caller's future. The
 * singleton, its host flag and the application language outlive each test, so the fixture resets
 * the language and a test that attaches a host must detach it again.
 */
#include "translations/app_translations.h"
#include "utils/toast_sink.h"
#include "utils/ui_util.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Titles depend on the current language, so it is set to en_US before each test and put back after
// it. Otherwise a test that switches to zh_CN and stops early would change the titles the next one
// sees.
class UiUtilTest : public ::testing::Test {
protected:
    void SetUp() override { AppTranslations::instance().setLocaleName(QStringLiteral("en_US")); }
    void TearDown() override {
        AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
        // Delivers what is still queued, such as a toast or a late confirm answer, so that it
        // cannot land in the spies of the next test.
        QCoreApplication::processEvents();
    }
    UiUtil &util = UiUtil::instance();
};

// One row per toast kind: the kind for ToastSink, the matching UiUtil function, and the name,
// title and duration expected in the signal.
struct ToastCase {
    ToastKind kind;
    void (*show)(const QString &);
    const char *name;
    const char *title;
    int durationMs;
};

// Both roads (UiUtil's operations and the background ToastSink) end in the same request, with
// the kind's translated title and duration.
TEST_F(UiUtilTest, EveryKindReachesTheOverlayByBothRoads) {
    const ToastCase cases[] = {
        {ToastKind::success, &UiUtil::showSuccessSnackBar, "success", "Success", 2000},
        {ToastKind::error, &UiUtil::showErrorSnackBar, "error", "Error", 2000},
        {ToastKind::info, &UiUtil::showInfoSnackBar, "info", "tips", 2000},
        {ToastKind::warning, &UiUtil::showWarningSnackBar, "warning", "Warning", 3000},
    };
    QSignalSpy spy(&util, &UiUtil::toastRequested);
    for (const ToastCase &c : cases) {
        SCOPED_TRACE(c.name);
        c.show(QStringLiteral("by util"));
        ToastSink::show(c.kind, QStringLiteral("by sink"));
        // No events are processed before this check, so on the main thread both calls must emit
        // before they return. The assert also guards the at(0) and at(1) reads below.
        ASSERT_EQ(spy.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const QList<QVariant> args = spy.at(i);
            EXPECT_EQ(args.at(0).toString(), QLatin1String(c.name));
            EXPECT_EQ(args.at(1).toString(), QString::fromUtf8(c.title));
            EXPECT_EQ(args.at(3).toInt(), c.durationMs);
        }
        EXPECT_EQ(spy.at(0).at(2).toString(), QStringLiteral("by util"));
        EXPECT_EQ(spy.at(1).at(2).toString(), QStringLiteral("by sink"));
        // Without clearing, the second row would find four records instead of two.
        spy.clear();
    }
}

TEST_F(UiUtilTest, TitleFollowsTheLanguageAtTheMomentOfTheCall) {
    QSignalSpy spy(&util, &UiUtil::toastRequested);
    // The title is looked up while the call runs: "a" is raised under zh_CN and "b" under en_US,
    // and switching back in between does not alter the title already sent for "a".
    AppTranslations::instance().setLocaleName(QStringLiteral("zh_CN"));
    UiUtil::showInfoSnackBar(QStringLiteral("a"));
    AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
    UiUtil::showInfoSnackBar(QStringLiteral("b"));
    ASSERT_EQ(spy.size(), 2);
    EXPECT_EQ(spy.at(0).at(1).toString(), QStringLiteral("提示"));
    EXPECT_EQ(spy.at(1).at(1).toString(), QStringLiteral("tips"));
}

// A toast raised on a worker thread is handed to the event loop, not emitted on the worker.
TEST_F(UiUtilTest, ToastFromAWorkerArrivesOnTheEventLoop) {
    // Stays null until the signal fires. The direct connection below runs the lambda on whichever
    // thread emits, so this records the emitting thread itself.
    QThread *seenOn = nullptr;
    QObject context;
    QObject::connect(
        &util, &UiUtil::toastRequested, &context,
        [&seenOn](const QString &, const QString &, const QString &, int) { seenOn = QThread::currentThread(); },
        Qt::DirectConnection);
    QThread *worker = QThread::create([] { ToastSink::show(ToastKind::error, QStringLiteral("port lost")); });
    worker->start();
    // The worker has ended before seenOn is read, so the null check cannot race with it and also
    // proves that nothing was emitted there.
    worker->wait();
    delete worker;
    EXPECT_EQ(seenOn, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(seenOn, QThread::currentThread());
}

// With nothing to show the question in, the answer is false, and it comes later, never inside
// the call.
TEST_F(UiUtilTest, ConfirmWithoutAHostAnswersFalseLater) {
    QFuture<bool> answer = UiUtil::showConfirmDialog(QStringLiteral("t"), QStringLiteral("m"));
    // The caller gets an unfinished future and so has time to attach a continuation; one round of
    // the event loop then settles it.
    EXPECT_FALSE(answer.isFinished());
    QCoreApplication::processEvents();
    ASSERT_TRUE(answer.isFinished());
    EXPECT_FALSE(answer.result());
    EXPECT_EQ(util.pendingConfirmCount(), 0);
}

TEST_F(UiUtilTest, ConfirmHandsTheTextsToTheHostAndTakesItsFirstAnswer) {
    // Context object for the connection. UiUtil outlives this test, so the lambda with its
    // references to locals must be disconnected when the test ends.
    QObject host;
    QList<QStringList> asked;
    QList<int> ids;
    QObject::connect(&util, &UiUtil::confirmRequested, &host,
                     [&](int id, const QString &t, const QString &m, const QString &c, const QString &ok) {
                         ids << id;
                         asked << QStringList{t, m, c, ok};
                     });
    // From here on questions are kept pending for a host instead of being answered false.
    util.attachConfirmHost();
    QSignalSpy answered(&util, &UiUtil::confirmAnswered);

    QFuture<bool> yes = UiUtil::showConfirmDialog(QStringLiteral("Delete?"), QStringLiteral("WP 3"),
                                                  QStringLiteral("Keep"), QStringLiteral("Delete"));
    QFuture<bool> no = UiUtil::showConfirmDialog(QStringLiteral("Restart?"), QStringLiteral("now"));
    // Asks without a future: the returned id is the only handle, and the answer is read from
    // confirmAnswered.
    const int qmlId = util.requestConfirm(QStringLiteral("q"), QStringLiteral("m"), {}, {});
    ASSERT_EQ(ids.size(), 3);
    EXPECT_EQ(asked.at(0), (QStringList{"Delete?", "WP 3", "Keep", "Delete"}));
    // Button texts left out by the caller reach the host as empty strings.
    EXPECT_EQ(asked.at(1), (QStringList{"Restart?", "now", "", ""}));
    EXPECT_EQ(ids.at(2), qmlId);
    EXPECT_EQ(util.pendingConfirmCount(), 3);

    util.answerConfirm(ids.at(0), true);
    util.answerConfirm(ids.at(0), false); // too late: ignored
    util.answerConfirm(ids.at(1), false);
    util.answerConfirm(qmlId, true);
    util.answerConfirm(-5, true); // unknown
    QCoreApplication::processEvents();

    ASSERT_TRUE(yes.isFinished() && no.isFinished());
    EXPECT_TRUE(yes.result());
    EXPECT_FALSE(no.result());
    // Five calls to answerConfirm give three signals: the second answer to the first question and
    // the unknown id -5 emit nothing. Record 2 is therefore the answer to qmlId.
    ASSERT_EQ(answered.size(), 3);
    EXPECT_EQ(answered.at(2).at(0).toInt(), qmlId);
    EXPECT_TRUE(answered.at(2).at(1).toBool());
    EXPECT_EQ(util.pendingConfirmCount(), 0);

    // Once the host has gone, questions are answered false again.
    util.detachConfirmHost();
    QFuture<bool> late = UiUtil::showConfirmDialog(QStringLiteral("t"), QStringLiteral("m"));
    QCoreApplication::processEvents();
    // The lambda is still connected, so a count that stays at 3 shows the late question was not
    // announced at all.
    EXPECT_EQ(ids.size(), 3);
    ASSERT_TRUE(late.isFinished());
    EXPECT_FALSE(late.result());
}

} // namespace
