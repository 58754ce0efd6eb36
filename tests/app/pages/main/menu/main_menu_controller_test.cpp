// The main menu: its size rule, the gated tiles following the parameter list, and each tile's
// action, on a real telemetry record and connection state with navigation and toasts collected.
#include "support/ui_recorder.h"
#include "pages/main/menu/main_menu_controller.h"
#include "services/connection/connection_service.h"
#include "services/telemetry/telemetry_service.h"
#include "states/connection_state.h"
#include "translations/app_translations.h"
#include "utils/ui_util.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStringList>

#include <memory>

namespace {

using Tile = MainMenuController::Tile;

// Surroundings for one controller. The controller reaches services, navigation and the video
// window through callbacks, and these lead to members a test can set or read back. They capture
// this, so a Menu has to outlive the controllers made from it; the tests declare m first, which
// destroys the controller before it.
struct Menu {
    Menu() {
        // The locale belongs to a process-wide object, so it is set here for each test; the toast
        // texts below are compared in English.
        AppTranslations::instance().setLocale(QLocale(QStringLiteral("en_US")));
        // With context as the receiver, the connection ends when the fixture does. UiUtil lives on
        // between tests and would otherwise call a lambda whose Menu is gone.
        QObject::connect(&UiUtil::instance(), &UiUtil::dismissAllRequested, &context, [this] { ++dismissed; });
    }

    // withMain is copied into its callback because the parameter ends with this call. The other
    // callbacks read the members when they are called, so a test may still change videoOpen after
    // make().
    std::unique_ptr<MainMenuController> make(bool withMain = true) {
        MainMenuController::Environment env;
        env.findTelemetry = [this] { return &telemetry; };
        env.findConnection = [this] { return &connection; };
        env.mainRegistered = [withMain] { return withMain; };
        env.navigate = [this](const QString &route) { routes << route; };
        env.videoWindowOpen = [this] { return videoOpen; };
        return std::make_unique<MainMenuController>(env);
    }

    QObject context;
    ConnectionState state;
    // Members are built in declaration order: telemetry takes writer, and connection takes state
    // and hands out telemetry. Moving one above what it uses would pass on an object not yet
    // built.
    TelemetryWriter writer;
    TelemetryService telemetry{writer};
    ConnectionService connection{state, [this] { return &telemetry; }};
    QStringList routes;
    testsupport::UiRecorder ui;
    int dismissed = 0;
    bool videoOpen = false;
};

TEST(MainMenuController, WidthAndColumnsFollowTheWindow) {
    struct Case {
        double window;
        double width;
        int columns;
    };
    // From 600 up the width is fixed at 400; below that it is 90% of the window, so 599 gives
    // 539.1, wider than at 600. The columns follow the menu width, not the window: 539.1 gives 3,
    // 400 and 450 give 2, 306 and 90 give 1.
    for (const Case &c : {Case{1280, 400, 2}, Case{600, 400, 2}, Case{599, 539.1, 3}, Case{500, 450, 2},
                          Case{340, 306, 1}, Case{100, 90, 1}}) {
        const double w = MainMenuController::menuWidth(c.window);
        EXPECT_DOUBLE_EQ(w, c.width) << c.window;
        EXPECT_EQ(MainMenuController::columnCount(w), c.columns) << c.window;
    }
}

TEST(MainMenuController, OpeningDismissesToastsAndFixesTheLinkSubtitle) {
    Menu m;
    auto menu = m.make();
    UiUtil::showInfoSnackBar(QStringLiteral("x"));
    ASSERT_TRUE(menu->open());
    EXPECT_TRUE(menu->isOpen());
    // The count covers the toast and open() together, so the two make exactly one dismiss request.
    EXPECT_EQ(m.dismissed, 1);
    EXPECT_FALSE(menu->connectedAtOpen());
    m.state.setIsConnected(true); // comes up while the menu is open: the subtitle keeps "Disconnected"
    EXPECT_FALSE(menu->connectedAtOpen());
    menu->close();
    // Opening again reads the link anew, which is why the subtitle's state changes only here.
    ASSERT_TRUE(menu->open());
    EXPECT_TRUE(menu->connectedAtOpen());

    // A missing service: nothing opens.
    auto without = m.make(false);
    // The telemetry and connection finders still return their services, so the refusal comes from
    // mainRegistered alone.
    EXPECT_FALSE(without->open());
    EXPECT_FALSE(without->isOpen());
}

TEST(MainMenuController, GatedTilesWaitForTheParameterList) {
    Menu m;
    auto menu = m.make();
    ASSERT_TRUE(menu->open());
    EXPECT_FALSE(menu->parametersComplete());
    EXPECT_TRUE(MainMenuController::isGated(Tile::Calibration));
    EXPECT_TRUE(MainMenuController::isGated(Tile::FcSettings));
    EXPECT_FALSE(MainMenuController::isGated(Tile::Parameters));

    // A tap before completion: the menu closes, the notice shows, nothing opens.
    menu->activate(Tile::Calibration);
    EXPECT_FALSE(menu->isOpen());
    EXPECT_TRUE(m.routes.isEmpty());
    EXPECT_EQ(m.ui.lines(), QStringList{QStringLiteral("info: Please wait for parameters to load")});

    // The flag flipping while the menu is open un-dims the tiles at once.
    ASSERT_TRUE(menu->open());
    // The spy starts after the reopening, so the one signal counted belongs to the write that
    // follows.
    QSignalSpy changed(menu.get(), &MainMenuController::parametersCompleteChanged);
    m.writer.setParameterListComplete(true);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(menu->parametersComplete());
    menu->activate(Tile::FcSettings);
    // The whole list is compared: the refused tap on Calibration left no route behind to be
    // followed later.
    EXPECT_EQ(m.routes, QStringList{QStringLiteral("/fc_settings")});
}

TEST(MainMenuController, EachTileOpensItsScreenAlsoWithoutALink) {
    Menu m;
    // Calibration and FcSettings are gated, so without the complete list their rows would end in
    // the notice instead of a route. The link stays down throughout.
    m.writer.setParameterListComplete(true);
    auto menu = m.make();
    const std::pair<Tile, const char *> table[] = {
        {Tile::Connection, "/settings/connection"}, {Tile::Settings, "/settings"},
        {Tile::FlightData, "/flight_records"},      {Tile::Calibration, "/fc_calibration"},
        {Tile::Mission, "/mission_planning"},       {Tile::Parameters, "/parameters"},
        {Tile::FcSettings, "/fc_settings"},
    };
    for (const auto &[tile, route] : table) {
        ASSERT_TRUE(menu->open());
        menu->activate(tile);
        EXPECT_FALSE(menu->isOpen());
        // The routes pile up over the loop, so the last one is checked; since the table's routes
        // all differ, a tile that did nothing would leave the previous route and fail. value()
        // gives an empty string on an empty list, where at() would assert.
        EXPECT_EQ(m.routes.value(m.routes.size() - 1), QLatin1String(route)) << route;
    }
    EXPECT_TRUE(m.ui.toasts.isEmpty());
}

TEST(MainMenuController, VideoTileWithAWindowOpenOnlySaysSo) {
    Menu m;
    auto menu = m.make();
    m.videoOpen = true;
    ASSERT_TRUE(menu->open());
    menu->activate(Tile::Rtsp);
    EXPECT_FALSE(menu->isOpen());
    EXPECT_TRUE(m.routes.isEmpty());
    EXPECT_EQ(m.ui.lines(), QStringList{QStringLiteral("info: RTSP window is already open")});
}

TEST(MainMenuController, VideoTileWithoutAWindowAsksForTheAddress) {
    Menu m;
    auto menu = m.make();
    m.videoOpen = false;
    // The controller only signals that an address is needed; the checks below make sure it neither
    // navigates nor shows a toast as well.
    QSignalSpy asked(menu.get(), &MainMenuController::rtspAddressRequested);
    ASSERT_TRUE(menu->open());
    menu->activate(Tile::Rtsp);
    EXPECT_FALSE(menu->isOpen());
    EXPECT_EQ(asked.size(), 1);
    EXPECT_TRUE(m.routes.isEmpty());
    EXPECT_TRUE(m.ui.toasts.isEmpty());
}

} // namespace
