/*
 * Exercises start-up in the order a launch goes through it: the basic service steps, the choice of
 * the first route, then the opening of the home page with its services. The step tests inject
 * small lambdas to fail one step at a time and compare the captured log, while the tile cache test
 * runs the real platform steps. The route tests read consent from the store and register services
 * in a fresh registry. Some state is process-wide, such as the cache folder override and the
 * AppState instance, so it outlives a single test.
 */
#include "support/fresh_store.h"
#include "support/quiet_update_check.h"

#include "pages/main/main_controller.h"
#include "routes/app_pages.h"
#include "startup/app_startup.h"
#include "states/app_state.h"
#include "utils/map_cache_util.h"

#include <QFile>

namespace {

using StartupTest = FreshStore;

AppStartup::Step ok() {
    return [](QString *) { return true; };
}
// Builds a step that reports its reason through the out pointer and returns false. The lambda
// keeps just the pointer, so the text must outlive the step, as string literals do.
AppStartup::Step failWith(const char *why) {
    return [why](QString *e) {
        *e = QLatin1String(why);
        return false;
    };
}

TEST_F(StartupTest, AFailingStepStopsStartUpAndLogsOnlyTheRefreshRateIsForgiven) {
    struct Case {
        const char *name;
        AppStartup::Steps steps;
        bool succeeds;
        QString log;
    };
    // The null third entry stands among the good steps because a step may be absent: start-up has
    // to pass over it without failing or logging.
    const AppStartup::Steps good{ok(), ok(), nullptr, ok(), ok(), ok()};
    // Each mutation works on a copy of the good steps, so a case differs from success in exactly
    // one step.
    auto with = [&](auto mutate) {
        AppStartup::Steps s = good;
        mutate(s);
        return s;
    };
    const Case cases[] = {
        {"all good", good, true, {}},
        {"orientation", with([](auto &s) { s.landscapeOnly = failWith("no rotation"); }), false,
         "基础服务初始化失败: no rotation"},
        {"store", with([](auto &s) { s.storageInit = failWith("store broken"); }), false,
         "基础服务初始化失败: store broken"},
        {"tile cache", with([](auto &s) { s.mapCacheInit = failWith("cache broken"); }), false,
         "基础服务初始化失败: cache broken"},
        {"refresh rate", with([](auto &s) { s.highestRefreshRate = failWith("unsupported"); }), true,
         "设置刷新率失败: unsupported"},
    };
    for (const Case &c : cases) {
        LogCapture log;
        EXPECT_EQ(AppStartup::initBasicServices(c.steps), c.succeeds) << c.name;
        // An empty expected text means no records at all. Comparing the whole list also proves
        // that a failing step logs a single line.
        EXPECT_EQ(log.records, c.log.isEmpty() ? QStringList() : QStringList{c.log}) << c.name;
    }
}

TEST_F(StartupTest, RealTileCacheThatCannotBeCreatedFailsStartUp) {
    // A plain file where the cache folder's parent should be.
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    // The file has to exist on disk as a plain file, because a folder cannot be created beneath
    // it. That makes the real cache step fail.
    blocker.close();
    MapCacheUtil::setBaseDirOverride(blocker.fileName());
    LogCapture log;
    AppStartup::Steps steps = AppStartup::platformSteps();
    EXPECT_FALSE(AppStartup::initBasicServices(steps));
    ASSERT_EQ(log.records.size(), 1);
    // Just the prefix is compared, since the reason after it comes from the real step and not from
    // this test.
    EXPECT_TRUE(log.records.first().startsWith(QStringLiteral("基础服务初始化失败: ")))
        << log.records.first().toStdString();

    MapCacheUtil::setBaseDirOverride(dir.filePath(QStringLiteral("cache")));
    EXPECT_TRUE(AppStartup::initBasicServices(AppStartup::platformSteps())); // the desktop refresh rate only logs
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("cache/MapTiles"))));
    MapCacheUtil::setBaseDirOverride(QString());
}

TEST_F(StartupTest, InitialRouteFollowsTheStoredConsent) {
    // Nothing is stored yet, and a missing consent counts the same as a refused one.
    EXPECT_EQ(AppStartup::initialRoute(), QStringLiteral("/privacy"));
    StorageUtil::setBool(QStringLiteral("privacy_is_agreed"), false);
    EXPECT_EQ(AppStartup::initialRoute(), QStringLiteral("/privacy"));
    StorageUtil::setBool(QStringLiteral("privacy_is_agreed"), true);
    EXPECT_EQ(AppStartup::initialRoute(), QStringLiteral("/home"));
}

TEST_F(StartupTest, RouteTableAndHomeBinding) {
    sv::ServiceRegistry registry;
    sv::Router router(registry);
    router.setRoutes(AppPages::routes());
    QStringList names;
    for (const auto &r : router.routes())
        names << r.name;
    EXPECT_EQ(names.size(), 24);
    for (const char *name :
         {"/home", "/settings/connection", "/settings/map", "/settings/interface", "/settings/about",
          "/fc_calibration/rc", "/fc_calibration/airspeed", "/openipc_view", "/usb_test", "/privacy", "/osd_canvas"})
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name;
    EXPECT_EQ(router.route(QStringLiteral("/openipc_view"))->transition, QStringLiteral("fade"));

    // The quiet update service has to exist before the home route opens, because opening it starts
    // the flight screen, which keeps a service that is already there.
    VersionService *updates = testenv::quietUpdateCheck();
    ASSERT_TRUE(router.offAllNamed(QStringLiteral("/home")));
    // The list is compared in order, so moving a registration within the home binding fails here
    // even when the same services remain.
    EXPECT_EQ(registry.registrationOrder(),
              (QStringList{"AppState", "ConnectionState", "DatabaseService", "TelemetryService", "ConnectionService",
                           "FlightRecordService", "VoiceService", "MainController"}));
    // The flight screen is the home page, handed the controller its binding registered.
    const auto *home = router.route(QStringLiteral("/home"));
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->page, QStringLiteral("qrc:/Skyvane/pages/main/MainView.qml"));
    ASSERT_TRUE(home->controller);
    EXPECT_EQ(home->controller(registry), registry.find<MainController>());
    EXPECT_NE(registry.find<MainController>(), nullptr);
    // The flight screen's start registered (here: kept the test's) update service.
    EXPECT_EQ(registry.find<MainController>()->versionService(), updates);
    // The controller's start loaded the settings.
    EXPECT_TRUE(AppState::instance().isInitialized());
    EXPECT_EQ(registry.find<AppState>(), &AppState::instance());
    registry.clear(); // the process-wide AppState is not owned by the registry
    EXPECT_TRUE(AppState::instance().isInitialized());
}

} // namespace
