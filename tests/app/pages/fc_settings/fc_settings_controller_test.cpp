/*
 * Checks how the settings page and its tabs share the work of loading, and how a write error
 * becomes a toast. The page asks for the full list when the record is empty; a tab started on its
 * own requests its names one by one if the record holds none of them. The harness records each
 * call with its virtual time, so tests compare who asked, for what and when. Closing has to end
 * both kinds of work, including timers already set.
 */
#include "fc_settings_harness.h"

#include "pages/fc_settings/basic_settings_controller.h"
#include "pages/fc_settings/fc_settings_controller.h"
#include "pages/fc_settings/fc_tab_controller.h"
#include "widgets/params/param_field_set.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using fctest::Harness;

namespace {

// A tab with a name rule, as the take-off tab has: it owns every "TKOFF_" name and asks for its
// eleven names when the record holds none.
const ParamFieldSpec kThrowTable[] = {
    {"TKOFF_ALT", {"TKOFF_ALT"}, ParamField::Real},
};

// A minimal tab for testing the base class's loading. Its field table has one entry, but
// isOwnName() accepts the whole prefix, so any such name in the record counts as the tab's own.
class PrefixTab : public FcTabController {
public:
    PrefixTab(ParamFieldEnv env, Fill fill = Fill::CopyOrRequest)
        : FcTabController(std::move(env), kThrowTable,
                          {fill, WritePath::Adapter, QStringLiteral("加载抛飞设置错误: ")}) {}
    static QStringList names() {
        return {"TKOFF_THR_ENABLE", "TKOFF_ALT",       "TKOFF_DIST",       "TKOFF_ACCEL_CNT",
                "TKOFF_THR_MINACC", "TKOFF_THR_DELAY", "TKOFF_THR_MINSPD", "TKOFF_TIMEOUT",
                "TKOFF_THR_MAX",    "TKOFF_THR_MAX_T", "TKOFF_THR_SLEW"};
    }
    // Raised on each copy(), which lets a test see whether a closed tab is still being updated.
    int copies = 0;

protected:
    QStringList requestNames() const override { return names(); }
    bool isOwnName(const QString &name) const override { return name.startsWith(QLatin1String("TKOFF_")); }
    void copy() override { ++copies; }
};

const char *const kBasicNames[] = {"RTL_ALTITUDE",     "WP_LOITER_RAD",    "NAVL1_PERIOD",    "ROLL_LIMIT_DEG",
                                   "PTCH_LIM_MAX_DEG", "PTCH_LIM_MIN_DEG", "FBWB_CLIMB_RATE", "THR_MIN",
                                   "THR_MAX",          "AHRS_ORIENTATION"};

void fillBasic(Harness &h) {
    for (const char *name : kBasicNames)
        h.set(QString::fromLatin1(name), 10);
}

} // namespace

// ---- Opening the page

TEST(FcSettingsPage, EmptyRecordSendsExactlyOneFullListRequestAndTheTabsWaitForIt) {
    Harness h;
    FcSettingsController page(h.env());
    page.onStart();
    EXPECT_TRUE(page.isLoading());
    h.run(3000);
    EXPECT_EQ(h.calledNames(), QStringList{"requestParameters"});
    EXPECT_FALSE(page.isLoading());
    // The basic tab shows its circles until the list arrives.
    auto *basic = qobject_cast<BasicSettingsController *>(page.tab(FcSettingsController::Basic));
    ASSERT_NE(basic, nullptr);
    EXPECT_FALSE(basic->loaded());
    // One of the tab's names is enough to end the waiting; the other basic names are still absent.
    h.set("RTL_ALTITUDE", 100);
    EXPECT_TRUE(basic->loaded());
    EXPECT_EQ(basic->fields()->field("RTL_ALTITUDE")->value(), 100);
}

TEST(FcSettingsPage, ABasicNameAndNoTakeoffNameMakeOnlyThePrefixTabRequestItsNames50MsApart) {
    Harness h;
    h.set("RTL_ALTITUDE", 100);
    FcSettingsController page(h.env());
    page.onStart();
    PrefixTab throwTab(h.env());
    // Read before the tab starts, because its first request goes out at once.
    const int64_t start = h.now();
    throwTab.start(false);
    EXPECT_TRUE(throwTab.loading());
    h.run(2000);

    QList<fctest::Call> expected;
    const QStringList names = PrefixTab::names();
    // Request i is due i pauses after the start, so the eleventh goes out 500 ms later.
    for (int i = 0; i < names.size(); ++i)
        expected.append({QStringLiteral("requestParameter ") + names[i], start + i * FcTabController::kRequestPauseMs});
    EXPECT_EQ(h.calls, expected);
    EXPECT_FALSE(throwTab.loading());
    EXPECT_FALSE(page.isLoading());
}

TEST(FcSettingsPage, AFullRecordRequestsNothing) {
    Harness h;
    fillBasic(h);
    // A single name with the prefix stops the tab from requesting the other ten.
    h.set("TKOFF_ALT", 50);
    FcSettingsController page(h.env());
    page.onStart();
    PrefixTab throwTab(h.env());
    throwTab.start(false);
    h.run(2000);
    EXPECT_TRUE(h.calls.isEmpty());
    EXPECT_TRUE(qobject_cast<BasicSettingsController *>(page.tab(FcSettingsController::Basic))->loaded());
}

TEST(FcSettingsPage, AfterCloseNoListenerOrTimerReachesATab) {
    Harness h;
    h.set("RTL_ALTITUDE", 100);
    FcSettingsController page(h.env());
    page.onStart();
    PrefixTab throwTab(h.env());
    throwTab.start(false);
    // Requests fall at 0, 50 and 100 ms, so at 60 ms the load is under way and a timer for the
    // third is waiting when the tab closes.
    h.run(60); // two of the eleven requests went out
    const int copiesBefore = throwTab.copies;
    ASSERT_EQ(h.calls.size(), 2);

    throwTab.close();
    page.onClose();
    h.set("TKOFF_ALT", 80);
    h.set("RTL_ALTITUDE", 150);
    h.run(2000);
    EXPECT_EQ(h.calls.size(), 2);
    EXPECT_EQ(throwTab.copies, copiesBefore);
    EXPECT_FALSE(throwTab.loading());
    // The field still shows 100: the 150 reported after closing did not reach it.
    EXPECT_EQ(page.tab(FcSettingsController::Basic)->fields()->field("RTL_ALTITUDE")->value(), 100);
    // Nothing may stay scheduled, since a late timer would call into a closed tab.
    EXPECT_EQ(h.clock.clock.pendingCount(), 0);
}

TEST(FcSettingsPage, ATabWaitsForThePagesFullListInsteadOfRequestingNames) {
    Harness h;
    PrefixTab throwTab(h.env());
    // With true the tab leaves the requesting to the page, so it stays silent even though the
    // record is empty.
    throwTab.start(true);
    h.run(1000);
    EXPECT_TRUE(h.calls.isEmpty());
}

TEST(FcSettingsPage, ALoadStopsWhenTheLinkIsDown) {
    Harness h;
    h.linkUp = false;
    PrefixTab throwTab(h.env());
    throwTab.start(false);
    h.run(1000);
    EXPECT_TRUE(h.calls.isEmpty());
    // Loading has to end as well, or the tab would wait for answers that cannot come.
    EXPECT_FALSE(throwTab.loading());
}

TEST(FcSettingsPage, TheTabTableIsInNavigationOrderAndOutOfRangeIndexesAreNull) {
    Harness h;
    FcSettingsController page(h.env());
    EXPECT_NE(page.tab(FcSettingsController::Basic), nullptr);
    EXPECT_EQ(page.tab(-1), nullptr);
    // TabCount is one past the last index.
    EXPECT_EQ(page.tab(FcSettingsController::TabCount), nullptr);
    EXPECT_EQ(page.selectedTab(), 0);
}

// ---- Error toast

TEST(FcErrorHandler, PutsTheErrorsTextInTheMessage) {
    Harness h;
    EXPECT_EQ(FcErrorHandler::message("timeout"), "Failed to update parameter: timeout");
    AppTranslations::instance().setLocaleName(QStringLiteral("zh_CN"));
    EXPECT_EQ(FcErrorHandler::message("timeout"), QStringLiteral("更新参数失败: timeout"));
    // Wrapped in an exception_ptr, the form in which handleError() takes an error.
    FcErrorHandler::handleError(std::make_exception_ptr(ParamWriteError(ParamWriteError::NotConnected, {})));
    ASSERT_EQ(h.ui.toasts.size(), 1);
    EXPECT_EQ(h.ui.toasts[0].kind, "error");
    // Only the start is compared; it is Chinese because of the locale set above.
    EXPECT_TRUE(h.ui.toasts[0].message.startsWith(QStringLiteral("更新参数失败: ")));
    AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
}
