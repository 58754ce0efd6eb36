/*
 * Checks the settings hub's controller, its route and the map page's controller against real state
 * objects and a fresh store. The link tests change a ConnectionState and read the summary back
 * from SettingsController, while the route test lets the router create and drop that controller
 * through a ServiceRegistry. The map tests go through the controller or AppState and then look
 * into StorageUtil to see what was really written. Expected texts are English, so the fixture
 * fixes the language around each test.
 */
#include "pages/settings/map_settings_controller.h"
#include "pages/settings/settings_controller.h"
#include "routes/app_pages.h"
#include "states/app_state.h"
#include "states/connection_state.h"
#include "translations/app_translations.h"
#include "utils/storage_util.h"

#include "support/fresh_store.h"
#include "support/log_capture.h"
#include "support/ui_recorder.h"

#include <reactive/router.h>
#include <reactive/service_registry.h>

#include <QBluetoothAddress>
#include <QBluetoothDeviceInfo>
#include <QCoreApplication>
#include <QSignalSpy>

#include <functional>

namespace {

// AppTranslations is one shared instance, and a test here switches it to Chinese. Setting English
// both before and after keeps that switch from reaching other tests.
class SettingsHubTest : public FreshStore {
protected:
    void SetUp() override {
        FreshStore::SetUp();
        AppTranslations::instance().setLocale(QLocale(QStringLiteral("en_US")));
    }
    void TearDown() override {
        AppTranslations::instance().setLocale(QLocale(QStringLiteral("en_US")));
        FreshStore::TearDown();
    }
};

QBluetoothDeviceInfo device(const char *address, const QString &name) {
    return QBluetoothDeviceInfo(QBluetoothAddress(QLatin1String(address)), name, 0);
}

// One controller follows the link through every kind of state; each row is applied on top of the
// previous one, as the connection page would change it.
TEST_F(SettingsHubTest, LinkSummaryFollowsTheConnectionState) {
    // The controller is built once, while the state is still untouched, so the later rows pass
    // only if it follows changes.
    ConnectionState state;
    SettingsController controller(&state);
    struct Row {
        const char *what;
        std::function<void()> change;
        bool connected;
        QString badge;
        QString detail;
    };
    // The order of the rows matters, because each leaves its values for the next. The connected
    // flag, for example, is raised in the serial row and stays up until the last one.
    const Row rows[] = {
        {"start", [] {}, false, {}, {}},
        {"serial",
         [&] {
             state.setSerialPort(QStringLiteral("COM3"));
             state.setSerialBaudRate(57600);
             state.setConnectionType(ConnectionType::serial);
             state.setIsConnected(true);
         },
         true, "Serial Connected", "COM3 (57600)"},
        {"serial baud edited", [&] { state.setSerialBaudRate(115200); }, true, "Serial Connected", "COM3 (115200)"},
        {"tcp",
         [&] {
             state.setTcpHost(QStringLiteral("192.168.1.1"));
             state.setTcpPort(QStringLiteral("14550"));
             // Only the kind of link changes here; the flag is still true from the serial row, so
             // the badge must switch from serial to TCP on the kind alone.
             state.setConnectionType(ConnectionType::tcp);
         },
         true, "TCP Connected", "192.168.1.1:14550"},
        {"tcp port edited", [&] { state.setTcpPort(QStringLiteral("5760")); }, true, "TCP Connected",
         "192.168.1.1:5760"},
        {"udp",
         [&] {
             state.setUdpHost(QStringLiteral("10.0.0.2"));
             state.setUdpPort(QStringLiteral("14551"));
             state.setConnectionType(ConnectionType::udp);
         },
         true, "UDP Connected", "10.0.0.2:14551"},
        {"bluetooth named",
         [&] {
             state.setConnectedDevice(device("00:11:22:33:44:55", QStringLiteral("SkyLink 42")));
             state.setConnectionType(ConnectionType::bluetooth);
         },
         true, "Bluetooth Connected", "SkyLink 42"},
        {"bluetooth nameless", [&] { state.setConnectedDevice(device("00:11:22:33:44:66", QString())); }, true,
         "Bluetooth Connected", ""},
        {"bluetooth without device", [&] { state.setConnectedDevice(std::nullopt); }, true, "Bluetooth Connected", ""},
        {"connected with none", [&] { state.setConnectionType(ConnectionType::none); }, true, "Not Connected", ""},
        {"disconnected",
         [&] {
             // The kind goes back to TCP first, so the empty badge can only come from the link
             // being down and not from the kind being none.
             state.setConnectionType(ConnectionType::tcp);
             state.setIsConnected(false);
         },
         false, "", ""},
    };
    for (const Row &row : rows) {
        row.change();
        EXPECT_EQ(controller.linkConnected(), row.connected) << row.what;
        EXPECT_EQ(controller.linkBadge(), row.badge) << row.what;
        EXPECT_EQ(controller.linkDetail(), row.detail) << row.what;
    }
}

TEST_F(SettingsHubTest, BadgeFollowsTheLanguageAndStartValues) {
    ConnectionState state;
    state.setConnectionType(ConnectionType::tcp);
    state.setIsConnected(true);
    // Built after the link is up, so no connection change reaches this controller: what it shows
    // has to come from the state it finds.
    SettingsController controller(&state);
    EXPECT_EQ(controller.appVersion(), PackageInfo::current().version);
    EXPECT_EQ(controller.buildNumber(), PackageInfo::current().buildNumber);
    EXPECT_EQ(controller.feedbackType(), QStringLiteral("bug"));
    // The spy starts after construction and so counts only what the language switch causes, which
    // must be exactly one signal.
    QSignalSpy badge(&controller, &SettingsController::linkBadgeChanged);
    AppTranslations::instance().setLocale(QLocale(QStringLiteral("zh_CN")));
    EXPECT_EQ(controller.linkBadge(), QStringLiteral("TCP已连接"));
    EXPECT_EQ(badge.count(), 1);
    // Without any connection state the link reads "not connected".
    SettingsController alone(nullptr);
    EXPECT_FALSE(alone.linkConnected());
}

// The hub's route registers its controller at once and keeps it while pages above it are open;
// it goes with the route.
TEST_F(SettingsHubTest, HubRouteOwnsOneControllerWhileOnTheStack) {
    sv::ServiceRegistry registry;
    ConnectionState state;
    // Registered as unowned because the state lives on this test's stack and must not be deleted
    // by the registry.
    registry.putPermanentUnowned(&state);
    sv::Router router(registry);
    router.setRoutes(AppPages::routes());
    ASSERT_TRUE(router.toNamed(QStringLiteral("/settings")));
    // A guarded pointer, so the end of the test can tell a deleted controller from one that is
    // merely no longer registered.
    QPointer<SettingsController> hub = registry.find<SettingsController>();
    ASSERT_TRUE(hub);
    // Router and registry must name the same object, or the page and its lookups would work on two
    // different hubs.
    EXPECT_EQ(router.controllerOf(router.stack().back().id), hub.data());
    state.setConnectionType(ConnectionType::udp);
    state.setIsConnected(true);
    EXPECT_EQ(hub->linkBadge(), QStringLiteral("UDP Connected"));

    for (const char *child : {"/settings/map", "/settings/interface", "/settings/language"}) {
        ASSERT_TRUE(router.toNamed(QLatin1String(child))) << child;
        EXPECT_EQ(registry.find<SettingsController>(), hub.data()) << child;
        ASSERT_TRUE(router.back());
        // Lets queued work run after the child page is popped, so a delayed deletion that wrongly
        // hit the hub would show up in the next check.
        QCoreApplication::processEvents();
        EXPECT_TRUE(hub) << child;
        EXPECT_EQ(router.currentRoute(), QStringLiteral("/settings"));
    }
    // A child page is left open on purpose: replacing all routes must then remove the hub from
    // beneath it, not just the top page.
    ASSERT_TRUE(router.toNamed(QStringLiteral("/settings/map")));
    EXPECT_NE(router.controllerOf(router.stack().back().id), nullptr);

    router.offAllNamed(QStringLiteral("/privacy"));
    // The registry must forget the hub at once, while the object itself may live until queued
    // events have run. That is why the deletion is checked only after processing events.
    EXPECT_EQ(registry.find<SettingsController>(), nullptr);
    QCoreApplication::processEvents();
    EXPECT_FALSE(hub);
}

TEST_F(SettingsHubTest, MapTokenIsCheckedStoredMaskedAndNeverLogged) {
    // The toast recorder and the log capture are both in place before the first save, so the
    // checks at the end cover every attempt.
    testsupport::UiRecorder ui;
    LogCapture log;
    // Mixed case on purpose: it shows that the token is stored in lower case.
    const QString token = QStringLiteral("0123456789abcdef0123456789ABCDEF");
    {
        MapSettingsController map;
        EXPECT_FALSE(map.hasWmtsToken());
        // Each sample breaks the rule in its own way: empty, blanks only, 16 digits, 32 characters
        // ending in g, 32 digits with a query part behind them, and a path in front. Each refusal
        // shows one toast, so the count of 6 below must change with this list.
        for (const char *bad : {"", "   ", "0123456789abcdef", "0123456789abcdef0123456789abcdeg",
                                "0123456789abcdef0123456789abcdef&x=1", "../0123456789abcdef0123456789abcd"}) {
            EXPECT_FALSE(map.saveWmtsToken(QLatin1String(bad))) << bad;
            EXPECT_FALSE(map.hasWmtsToken()) << bad;
        }
        // Checks the store as well as the controller: a refused value must not even create the
        // key.
        EXPECT_FALSE(StorageUtil::containsKey(QStringLiteral("map_wmts_token")));
        ASSERT_EQ(ui.toasts.size(), 6);
        EXPECT_EQ(ui.toasts.back().kind, QStringLiteral("error"));
        EXPECT_EQ(ui.toasts.back().message, QStringLiteral("A token is 32 hexadecimal digits"));

        // Surrounding blanks and the line break are dropped before the check, so a pasted token
        // with stray white space is accepted.
        EXPECT_TRUE(map.saveWmtsToken(QStringLiteral("  ") + token + QStringLiteral("\n")));
        EXPECT_TRUE(map.hasWmtsToken());
        EXPECT_EQ(StorageUtil::getString(QStringLiteral("map_wmts_token")), token.toLower());
        EXPECT_EQ(ui.toasts.back().kind, QStringLiteral("success"));
    }
    // A new page sees the stored token without being handed it back.
    MapSettingsController again;
    EXPECT_TRUE(again.hasWmtsToken());
    again.clearWmtsToken();
    EXPECT_FALSE(again.hasWmtsToken());
    EXPECT_TRUE(StorageUtil::getString(QStringLiteral("map_wmts_token")).isEmpty());
    // Compared without regard to case, since the token exists in two forms, as typed and as
    // stored. Either one in a log line or a toast fails the test.
    for (const QString &line : log.records)
        EXPECT_FALSE(line.contains(token, Qt::CaseInsensitive)) << line.toStdString();
    for (const auto &toast : ui.toasts)
        EXPECT_FALSE(toast.message.contains(token, Qt::CaseInsensitive));
}

// The map page shows AppState's source: with nothing stored that is the street map (position 1).
TEST_F(SettingsHubTest, NothingStoredGivesTheStreetMapSource) {
    auto fresh = AppState::createForTest();
    fresh->init();
    EXPECT_EQ(fresh->mapSourceIndex(), 1);
    fresh->updateMapSourceIndex(2);
    // The fallback of -1 would come back if the key were missing, so a 2 proves that the update
    // was written.
    EXPECT_EQ(StorageUtil::getInt(QStringLiteral("mapSource"), -1), 2);
}

} // namespace
