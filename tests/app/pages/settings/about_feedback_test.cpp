/*
 * Exercises the feedback form's validation and the settings controller's paths for feedback,
 * package info, the website and update checks. The fixture builds an environment whose callbacks
 * write into the fixture's own list and counter, and a test may change its copy before it
 * constructs a controller from it. Results are then read from outside: files in a temporary
 * folder, recorded toasts, captured log records and signal counts. Recorders and captures have to
 * exist before the action they watch, so where they are created within a test matters.
 */
#include "pages/settings/feedback_form_state.h"
#include "pages/settings/settings_controller.h"
#include "translations/app_translations.h"

#include "support/log_capture.h"
#include "support/ui_recorder.h"

#include <reactive/scheduler.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <stdexcept>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

class AboutFeedbackTest : public testing::Test {
protected:
    // Toast expectations compare English wording, so the locale is pinned instead of being taken
    // from the machine.
    void SetUp() override { AppTranslations::instance().setLocale(QLocale(QStringLiteral("en_US"))); }

    // Returned by value, so a test can swap one callback without touching the next copy. The
    // callbacks capture the fixture, which outlives the controllers because those are locals of
    // the test bodies.
    SettingsController::Environment environment() {
        SettingsController::Environment env;
        env.packageInfo = [] { return PackageInfo{QStringLiteral("2.3.4"), QStringLiteral("57")}; };
        env.opener = [this](const QUrl &url) {
            opened << url;
            return true;
        };
        // Nothing here creates this folder. The saving test relies on the submission to make it,
        // and the failure test puts a plain file at the same path.
        env.feedbackFolder = dir.path() + QStringLiteral("/data");
        env.navigateBack = [this] { ++backs; };
        return env;
    }

    QTemporaryDir dir;
    QList<QUrl> opened;
    // Counts requests to leave the page; googletest builds a new fixture for each test, so it
    // starts at zero every time.
    int backs = 0;
};

TEST(FeedbackFormTest, EmailGrammar) {
    const struct {
        const char *text;
        bool ok;
    } cases[] = {
        {"a@b.co", true},      {"first.last@mail.example.org", true},
        {"a@[1.2.3.4]", true}, {"\"quoted name\"@x.org", true},
        {"a@b", false},        {"a@b.c", false},
        {" a@b.co", false},    {"a@b.co ", false},
        {"a..b@x.org", false}, {"a@[1.2.3]", false},
        {"a b@x.org", false},  {"@x.org", false},
        {"a@x.org\nb", false}, {"a@exämple.org", false},
    };
    // The table holds a non-ASCII domain, so the text has to be decoded as UTF-8.
    for (const auto &c : cases)
        EXPECT_EQ(FeedbackFormState::isValidEmail(QString::fromUtf8(c.text)), c.ok) << c.text;
}

// The arguments are title, content and contact. A title of three spaces counts as empty, while an
// empty contact is accepted because it is optional.
TEST(FeedbackFormTest, EmptyFormShowsTitleAndContentMessagesOnly) {
    FeedbackFormState form;
    EXPECT_FALSE(form.validate(QStringLiteral("   "), QString(), QString()));
    EXPECT_EQ(form.titleError(), QStringLiteral("feedback.title_required"));
    EXPECT_EQ(form.contentError(), QStringLiteral("feedback.content_required"));
    EXPECT_EQ(form.contactError(), QString());
    // The same form object is validated again, which shows that messages from the previous call
    // are cleared once their field is valid.
    EXPECT_FALSE(form.validate(QStringLiteral("t"), QStringLiteral("c"), QStringLiteral("a@b")));
    EXPECT_EQ(form.titleError(), QString());
    EXPECT_EQ(form.contactError(), QStringLiteral("feedback.contact_invalid"));
    EXPECT_TRUE(form.validate(QStringLiteral("t"), QStringLiteral("c"), QString()));
}

TEST_F(AboutFeedbackTest, FeedbackIsSavedLocallyAndTheLogKeepsNoPersonalText) {
    // This clock is not advanced anywhere in the test, so the two submissions fall at the same
    // moment and would compete for one file name.
    sv::ScopedManualClock clock;
    testsupport::UiRecorder ui;
    testsupport::LogCapture log;
    SettingsController controller(environment());
    // The title carries both a line break and an address, so a log line that copied it would be
    // caught by the fragments checked below.
    const QString title = QStringLiteral("Map freezes\nwrite me at pilot@mail.example.org");
    const QString content = QStringLiteral("After 10 minutes\nthe map stops.");
    controller.submitFeedback(QStringLiteral("question"), title, content, QStringLiteral("pilot@mail.example.org"));

    const QStringList files = QDir(dir.path() + QStringLiteral("/data")).entryList(QDir::Files);
    // Stops the test here, since first() on an empty list is not allowed.
    ASSERT_EQ(files.size(), 1);
    QFile file(dir.path() + QStringLiteral("/data/") + files.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString saved = QString::fromUtf8(file.readAll());
    // The file must hold the full text with its line breaks, in contrast to the log.
    for (const QString &part : {title, content, QStringLiteral("question"), QStringLiteral("pilot@mail.example.org")})
        EXPECT_TRUE(saved.contains(part)) << part.toStdString();

    EXPECT_EQ(backs, 1);
    ASSERT_EQ(ui.toasts.size(), 1);
    EXPECT_EQ(ui.toasts.first().kind, QStringLiteral("success"));
    EXPECT_TRUE(ui.toasts.first().message.contains(files.first()));
    ASSERT_EQ(log.records.size(), 1);
    const QString line = log.records.first();
    EXPECT_THAT(line.toStdString(), testing::HasSubstr("question"));
    // The line break in this list also proves that the report takes up a single log line.
    for (const char *secret : {"pilot@", "Map freezes", "the map stops", "\n"})
        EXPECT_FALSE(line.contains(QString::fromUtf8(secret))) << secret;

    // A second report in the same second gets its own file.
    controller.submitFeedback(QStringLiteral("bug"), QStringLiteral("t"), QStringLiteral("c"), QString());
    // Had the second report overwritten the first, the count would still be 1.
    EXPECT_EQ(QDir(dir.path() + QStringLiteral("/data")).entryList(QDir::Files).size(), 2);
}

TEST_F(AboutFeedbackTest, UnwritableFolderReportsTheFailureAndStays) {
    testsupport::UiRecorder ui;
    testsupport::LogCapture log;
    QFile blocker(dir.path() + QStringLiteral("/data"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    SettingsController controller(environment());
    controller.submitFeedback(QStringLiteral("bug"), QStringLiteral("t"), QStringLiteral("c"), QString());
    // The user stays on the form, so the typed text is not lost to a failed save.
    EXPECT_EQ(backs, 0);
    ASSERT_EQ(ui.toasts.size(), 1);
    EXPECT_EQ(ui.toasts.first().message, QStringLiteral("Submission failed, please try again later"));
    ASSERT_EQ(log.records.size(), 1);
    // Just the prefix is compared; what follows it is the error's own text.
    EXPECT_TRUE(log.records.first().startsWith(QStringLiteral("提交反馈失败: ")));
}

TEST_F(AboutFeedbackTest, PackageInfoAndItsFailureKeepTheStartValues) {
    SettingsController known(environment());
    EXPECT_EQ(known.appVersion(), QStringLiteral("2.3.4"));
    EXPECT_EQ(known.buildNumber(), QStringLiteral("57"));

    // Starts after the first controller was built, so the single record expected below belongs to
    // the failing one.
    testsupport::LogCapture log;
    auto env = environment();
    // The return type is spelled out because a body that only throws would otherwise be deduced as
    // void and not fit the callback.
    env.packageInfo = []() -> PackageInfo { throw std::runtime_error("no package"); };
    SettingsController failing(env);
    EXPECT_EQ(failing.appVersion(), QStringLiteral("1.0.0"));
    EXPECT_EQ(failing.buildNumber(), QStringLiteral("1"));
    EXPECT_THAT(log.records, ElementsAre(QStringLiteral("加载应用信息失败: no package")));
}

TEST_F(AboutFeedbackTest, WebsiteOpensOrToasts) {
    testsupport::UiRecorder ui;
    auto env = environment();
    bool works = true;
    // Captures "works" by reference, so flipping it later changes the answer given to the
    // controller that already exists.
    env.opener = [&](const QUrl &url) {
        opened << url;
        return works;
    };
    SettingsController controller(env);
    controller.openWebsite();
    EXPECT_THAT(opened, ElementsAre(SettingsController::kWebsite));
    EXPECT_THAT(ui.toasts, IsEmpty());
    works = false;
    controller.openWebsite();
    ASSERT_EQ(ui.toasts.size(), 1);
    EXPECT_EQ(ui.toasts.first().message, QStringLiteral("Unable to open website"));

    const struct {
        const char *url;
        bool ok;
    } urls[] = {{"https://a.example", true},    {"http://a.example/x", true}, {"file:///etc/passwd", false},
                {"javascript:alert(1)", false}, {"https://", false},          {"", false}};
    for (const auto &u : urls)
        EXPECT_EQ(UrlOpenerUtil::canOpen(QUrl(QString::fromLatin1(u.url))), u.ok) << u.url;
}

TEST_F(AboutFeedbackTest, CheckingFlagFollowsTheUpdateService) {
    VersionService::Environment venv;
    venv.manifestUrl = QUrl(QStringLiteral("http://127.0.0.1:9/update.json")); // refused: never sent
    venv.localBuildNumber = [] { return QStringLiteral("1"); };
    venv.chinese = [] { return false; };
    // Declared before the controller, which receives a pointer to it, so the service is destroyed
    // after its user.
    VersionService service(venv);
    auto env = environment();
    env.versionService = &service;
    SettingsController controller(env);
    QSignalSpy changes(&controller, &SettingsController::isCheckingUpdateChanged);
    testsupport::UiRecorder ui;
    const QFuture<void> done = controller.checkForUpdatesAsync();
    // No event loop is turned in this test, so the failure has to be complete before the call
    // returns.
    EXPECT_TRUE(done.isFinished());
    EXPECT_FALSE(controller.isCheckingUpdate());
    EXPECT_EQ(changes.count(), 2); // on, then off
    EXPECT_EQ(ui.messages(), QStringList{QStringLiteral("Update check failed")});
}

} // namespace
