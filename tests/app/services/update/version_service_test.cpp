/*
 * Runs update checks of a VersionService against a local test server and judges them by what they
 * leave behind: open dialogs, requested toasts, captured log lines and opened addresses. The
 * future returned by a check carries no result, so outcomes are read from those traces. The
 * fixture hands the service callbacks that read fixture members, which lets a test change the
 * language or the launcher's answer while the service lives. A typical test sets the server's
 * answer first, then builds the service, runs the check and only then looks at the state.
 */
#include "services/update/version_service.h"

#include "support/log_capture.h"
#include "support/update_server.h"
#include "translations/app_translations.h"
#include "utils/ui_util.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>

#include <gmock/gmock.h>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// Nothing means no dialog and no error line, which is how a silent check without a newer build
// ends.
enum class Outcome { Update, Nothing, UpToDate, Failure };

// Network answers take real (loopback) time; the check's own time-out never does.
template <typename Pred>
bool waitFor(Pred pred) {
    QElapsedTimer t;
    t.start();
    // Pumps events instead of sleeping, so that work queued on this thread can run between two
    // looks at the predicate. The limit is real time and is not moved by a manual clock.
    while (!pred() && t.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, so a condition that came true in the last round of events still counts.
    return pred();
}

class VersionServiceTest : public testing::Test {
protected:
    // Runs once, before the first fixture and its server are constructed.
    static void SetUpTestSuite() { testsupport::UpdateServer::trustTestCertificate(); }

    void SetUp() override {
        // The expected toast texts are the English ones.
        AppTranslations::instance().setLocale(QLocale(QStringLiteral("en_US")));
        // The UiUtil singleton outlives the fixture. With context as the receiver the connection
        // ends together with the fixture, so a later test's toast cannot reach a dead this
        // pointer.
        QObject::connect(&UiUtil::instance(), &UiUtil::toastRequested, &context,
                         [this](const QString &kind, const QString &, const QString &message, int) {
                             toasts << kind + QLatin1Char(':') + message;
                         });
    }

    std::unique_ptr<VersionService> makeService(const QString &localBuild, bool chinese = false) {
        VersionService::Environment env;
        env.manifestUrl = server.url();
        env.localBuildNumber = [localBuild] { return localBuild; };
        // Either source switches to Chinese: the argument fixes it for this service, while the
        // member can be flipped later. The callbacks capture this, so the service must not outlive
        // the fixture.
        env.chinese = [this, chinese] { return chinese || this->chinese; };
        env.opener = [this](const QUrl &url) {
            // The address is recorded even when the launcher is set to fail.
            opened << url;
            return launcherWorks;
        };
        return std::make_unique<VersionService>(env);
    }

    // Runs one check to its end.
    void check(VersionService &service, bool manual) {
        const QFuture<void> done = service.checkForUpdates(manual);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(waitFor([&] { return done.isFinished(); }));
        EXPECT_FALSE(service.isChecking());
    }

    // An error line outranks the dialogs, so a check that logged a failure is never taken for an
    // update.
    static Outcome outcomeOf(const VersionService &service, const QStringList &errors) {
        if (!errors.isEmpty())
            return Outcome::Failure;
        if (service.updateDialogOpen())
            return Outcome::Update;
        return service.noUpdateDialogOpen() ? Outcome::UpToDate : Outcome::Nothing;
    }

    QStringList errorLines(const testsupport::LogCapture &log) const {
        // Keeps just the lines of failed checks, so other log records do not disturb the counts.
        return log.records.filter(QStringLiteral("版本检测失败: "));
    }

    QObject context;
    testsupport::UpdateServer server;
    QStringList toasts;
    QList<QUrl> opened;
    bool launcherWorks = true;
    bool chinese = false;
};

TEST_F(VersionServiceTest, DecisionTableAgainstTheManifestServer) {
    struct Case {
        const char *name;
        const char *local;
        QByteArray body;
        int status;
        bool manual;
        Outcome expected;
        // Text expected somewhere in the error line; looked at for failures only.
        const char *logTail;
    };
    // Builds compare as numbers: "9" is older than "104", although it sorts later as text. The
    // rows with "dev" and "abc" fit an unreadable build counting as 0: remote 1 is then newer than
    // "dev", remote 0 is not.
    const Case cases[] = {
        {"newer build", "104", R"({"buildNumber":"105"})", 200, false, Outcome::Update, ""},
        {"same build, silent", "104", R"({"buildNumber":"104"})", 200, false, Outcome::Nothing, ""},
        {"same build, on request", "104", R"({"buildNumber":"104"})", 200, true, Outcome::UpToDate, ""},
        {"older build", "104", R"({"buildNumber":"9"})", 200, true, Outcome::UpToDate, ""},
        {"build missing", "104", R"({"isForceUpdate":true})", 200, true, Outcome::UpToDate, ""},
        {"build not a number", "0", R"({"buildNumber":"abc"})", 200, true, Outcome::UpToDate, ""},
        {"local not a number, remote 1", "dev", R"({"buildNumber":"1"})", 200, false, Outcome::Update, ""},
        {"local not a number, remote 0", "dev", R"({"buildNumber":"0"})", 200, true, Outcome::UpToDate, ""},
        {"build as a JSON number, silent", "1", R"({"buildNumber":105})", 200, false, Outcome::Failure, "buildNumber"},
        {"build as a JSON number, on request", "1", R"({"buildNumber":105})", 200, true, Outcome::Failure,
         "buildNumber"},
        {"force flag as text", "1", R"({"buildNumber":"5","isForceUpdate":"yes"})", 200, true, Outcome::Failure,
         "isForceUpdate"},
        {"status 500, silent", "1", R"({"buildNumber":"5"})", 500, false, Outcome::Failure, "Server returned 500"},
        {"status 500, on request", "1", R"({"buildNumber":"5"})", 500, true, Outcome::Failure, "Server returned 500"},
        {"not JSON", "1", "<html>", 200, true, Outcome::Failure, "not JSON"},
        {"a JSON array", "1", R"(["105"])", 200, true, Outcome::Failure, "not a JSON object"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one fixture, so toasts of the previous row must go. The service is new
        // for each row and brings no open dialog along.
        toasts.clear();
        server.serve(c.body, "application/json", c.status);
        auto service = makeService(QString::fromLatin1(c.local));
        testsupport::LogCapture log;
        check(*service, c.manual);
        const QStringList errors = errorLines(log);
        EXPECT_EQ(outcomeOf(*service, errors), c.expected);
        if (c.expected == Outcome::Failure) {
            // Guards the call to first() below, which needs a non-empty list.
            ASSERT_EQ(errors.size(), 1);
            EXPECT_THAT(errors.first().toStdString(), testing::HasSubstr(c.logTail));
            // A failure is logged either way, but only a check the user asked for shows a toast.
            if (c.manual)
                EXPECT_THAT(toasts, ElementsAre(QStringLiteral("error:Update check failed")));
            else
                EXPECT_THAT(toasts, IsEmpty());
        } else {
            EXPECT_THAT(toasts, IsEmpty());
        }
        // In a fresh service a manifest that is not newer leaves no version behind.
        EXPECT_EQ(service->latestVersion().has_value(), c.expected == Outcome::Update);
    }
}

TEST_F(VersionServiceTest, AnnouncedManifestKeepsItsFieldsAndSurvivesALaterCheckWithoutUpdate) {
    // The unknown key "extra" must not make the manifest fail.
    server.serve(R"({"buildNumber":"105","downloadUrl":"https://elsewhere.invalid/x","extra":1})");
    auto service = makeService(QStringLiteral("104"));
    check(*service, false);
    // The lines below dereference the optional.
    ASSERT_TRUE(service->latestVersion());
    EXPECT_FALSE(service->forceUpdate()); // missing flag
    EXPECT_EQ(service->latestVersion()->downloadUrl, QStringLiteral("https://elsewhere.invalid/x"));

    service->dismissUpdateDialog();
    EXPECT_FALSE(service->updateDialogOpen());
    server.serve(R"({"buildNumber":"104"})");
    check(*service, true);
    EXPECT_TRUE(service->noUpdateDialogOpen());
    // The second manifest said 104, so the stored one is still that of the first check.
    EXPECT_EQ(service->latestBuildNumber(), QStringLiteral("105"));
}

TEST_F(VersionServiceTest, BodyIsDecodedInItsCharsetAndUtf8WithoutOne) {
    const QString notes = QStringLiteral("修复了若干问题");
    const QByteArray body =
        R"({"buildNumber":"2","updateDescription":"fixes","cnUpdateDescription":")" + notes.toUtf8() + "\"}";
    struct Case {
        QByteArray contentType;
        QByteArray body;
        bool ok;
    };
    // The first four rows differ in the header alone and must give the same text. The fifth holds
    // bytes that are not valid UTF-8, and the sixth has a good body under an unknown charset; both
    // must fail rather than yield garbled notes.
    const Case cases[] = {
        {"text/plain", body, true},
        {"application/json", body, true},
        {"text/plain; charset=UTF-8", body, true},
        {"", body, true},
        {"text/plain", R"({"buildNumber":"2","cnUpdateDescription":")" + QByteArray("\xff\xfe") + "\"}", false},
        {"application/json; charset=nonesuch", body, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.contentType.toStdString());
        server.serve(c.body, c.contentType);
        // Chinese is switched on so that releaseNotes returns the field with the multi-byte text.
        auto service = makeService(QStringLiteral("1"), true);
        testsupport::LogCapture log;
        check(*service, false);
        EXPECT_EQ(errorLines(log).isEmpty(), c.ok);
        if (c.ok)
            EXPECT_EQ(service->releaseNotes(), notes);
    }
}

TEST_F(VersionServiceTest, ReleaseNotesFollowTheLanguageAndFallBackToTheDefault) {
    server.serve(R"({"buildNumber":"2","updateDescription":"fixes","cnUpdateDescription":""})");
    auto service = makeService(QStringLiteral("1"));
    check(*service, false);
    EXPECT_EQ(service->releaseNotes(), QStringLiteral("fixes"));
    // No new check is run; the empty Chinese text gives way to the default one.
    chinese = true;
    EXPECT_EQ(service->releaseNotes(), QStringLiteral("fixes"));
    EXPECT_EQ(VersionInfo{}.getLocalizedDescription(true), QString());
}

TEST_F(VersionServiceTest, NoAnswerFailsAfterTenSecondsOfSchedulerTime) {
    // Installed before the check starts, so that its time-out counts only the time advanced below.
    sv::ScopedManualClock clock;
    server.setSilent(true);
    auto service = makeService(QStringLiteral("1"));
    testsupport::LogCapture log;
    const QFuture<void> done = service->checkForUpdates(true);
    // The request must have reached the server, so that what follows tests a missing answer and
    // not a missing request. This wait takes real time and leaves the manual clock alone.
    ASSERT_TRUE(waitFor([&] { return server.requestCount() == 1; }));
    clock.clock.advance(VersionService::kTimeoutMs - 1);
    // Gives a time-out that fires one millisecond early the chance to show itself.
    QCoreApplication::processEvents();
    EXPECT_TRUE(service->isChecking());
    EXPECT_FALSE(done.isFinished());
    clock.clock.advance(1);
    ASSERT_TRUE(waitFor([&] { return done.isFinished(); }));
    EXPECT_FALSE(service->isChecking());
    EXPECT_EQ(errorLines(log).size(), 1);
    EXPECT_THAT(toasts, ElementsAre(QStringLiteral("error:Update check failed")));
}

TEST_F(VersionServiceTest, PlainHttpAddressIsRefusedWithoutARequest) {
    // Built by hand, because makeService would use the server's own address.
    VersionService::Environment env;
    QUrl plain = server.url();
    plain.setScheme(QStringLiteral("http"));
    env.manifestUrl = plain;
    env.localBuildNumber = [] { return QStringLiteral("1"); };
    env.chinese = [] { return false; };
    VersionService service(env);
    testsupport::LogCapture log;
    const QFuture<void> done = service.checkForUpdates(false);
    // The refusal is complete on return, before any event is processed.
    EXPECT_TRUE(done.isFinished());
    EXPECT_FALSE(service.isChecking());
    EXPECT_EQ(errorLines(log).size(), 1);
    // Lets a request queued by mistake go out before the count is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(VersionServiceTest, UpdateNowOpensTheBuiltInPageOfTheLanguageAndCloses) {
    server.serve(R"({"buildNumber":"9","isForceUpdate":true,"downloadUrl":"https://elsewhere.invalid/x"})");
    auto service = makeService(QStringLiteral("1"));
    check(*service, false);
    ASSERT_TRUE(service->forceUpdate());
    service->dismissUpdateDialog(); // a tap beside a forced dialog
    EXPECT_TRUE(service->updateDialogOpen());
    // Unlike a dismissal, this closes a forced dialog too.
    service->doUpdate();
    EXPECT_FALSE(service->updateDialogOpen());
    // The language is asked for at each call, and the page opens even with the dialog already
    // closed.
    chinese = true;
    service->doUpdate();
    // The manifest's own downloadUrl is in neither entry.
    EXPECT_THAT(opened, ElementsAre(VersionService::kInternationalDownloadPage, VersionService::kChineseDownloadPage));
    EXPECT_THAT(toasts, IsEmpty());

    launcherWorks = false;
    // Opens the dialog again, so that its closing after a failed launch can be seen.
    check(*service, false);
    // Starts after the check, so only the records of doUpdate are counted.
    testsupport::LogCapture log;
    service->doUpdate();
    EXPECT_FALSE(service->updateDialogOpen());
    EXPECT_THAT(toasts, ElementsAre(QStringLiteral("error:Could not open download link")));
    // The opener names the address it could not open; the service says what it was for.
    ASSERT_EQ(log.records.size(), 2);
    EXPECT_TRUE(log.records.last().contains(QStringLiteral("无法打开下载链接: Cannot launch URL: https://")));
}

} // namespace
