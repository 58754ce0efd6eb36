/*
 * Drives a MainController through the Harness and checks how it reacts to settings, link,
 * parameter and flight mode changes. Writes through the TelemetryWriter play the vehicle and the
 * ConnectionState plays the link; results are read from the record, the frames collected by the
 * fake link sender and the captured log. A default Harness has already run onStart when the test
 * body begins. Tests that need a failing load or another environment pass false and start the
 * controller themselves, because both must be in place before the start.
 */
#include "main_page_harness.h"

#include "support/log_capture.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace maintest;

namespace {

// The Harness constructor has already started the controller, so the first block checks the state
// after onStart: settings loaded once and the keep-awake call held. Closing must give it back
// exactly once.
TEST(MainControllerTest, StartLoadsSettingsKeepsAwakeAndReleasesOnClose) {
    Harness h;
    EXPECT_EQ(h.settingsLoads, 1);
    EXPECT_TRUE(h.controller->servicesReady());
    EXPECT_TRUE(h.controller->mapReady());
    EXPECT_EQ(h.controller->telemetryService(), &h.telemetry);
    EXPECT_TRUE(h.controller->initError().isEmpty());
    EXPECT_EQ(h.keepAwake.acquires, 1);
    EXPECT_TRUE(h.keepAwake.held);
    EXPECT_TRUE(h.controller->onWillPop());

    h.controller->onClose();
    EXPECT_FALSE(h.keepAwake.held);
    EXPECT_EQ(h.keepAwake.releases, 1);
}

// Each drop of the link clears the record once; a new link clears nothing.
TEST(MainControllerTest, LinkDropClearsTheRecord) {
    Harness h;
    h.link(QStringLiteral("mavlink"));
    // The second round starts on the link restored at the end of the first, which shows that the
    // reaction works again after a reconnect.
    for (int round = 0; round < 2; ++round) {
        // Sets the count and feeds an empty block, which is what updates the position-valid flag;
        // setting the count alone would not do for the assertion below.
        h.satellites(12);
        h.writer.setFlightMode(QStringLiteral("FBWA"));
        ASSERT_TRUE(h.telemetry.isPositionValid());

        h.connection.setIsConnected(false);
        EXPECT_FALSE(h.telemetry.isPositionValid()) << round;
        EXPECT_EQ(h.data().satelliteCount(), 0) << round;
        EXPECT_EQ(h.data().flightMode(), QStringLiteral("UNKNOWN")) << round;
        EXPECT_FALSE(h.data().parameterListComplete()) << round;

        // Written while the link is down, so the 9 can only survive if connecting leaves the
        // record alone.
        h.writer.setSatelliteCount(9);
        h.connection.setIsConnected(true);
        EXPECT_EQ(h.data().satelliteCount(), 9) << "a new link clears nothing";
    }
    EXPECT_EQ(h.sent.commandCount(kCmdSetMessageInterval), 0) << "a reset record fires no request";
    EXPECT_EQ(h.sent.commandCount(kCmdRequestMessage), 0);
}

// A completed parameter list asks for ATTITUDE at 10 Hz and the autopilot version on MAVLink
// only, and again after the next download of a new link.
TEST(MainControllerTest, ParameterListCompleteRequestsOnMavlinkOnly) {
    struct Row {
        const char *protocol;
        int expected;
    };
    for (const Row &row : {Row{"mavlink", 1}, Row{"crsf", 0}, Row{"msp", 0}}) {
        SCOPED_TRACE(row.protocol);
        Harness h;
        h.link(QString::fromLatin1(row.protocol));
        h.writer.setParameterListComplete(true);
        EXPECT_EQ(h.sent.commandCount(kCmdSetMessageInterval), row.expected);
        EXPECT_EQ(h.sent.commandCount(kCmdRequestMessage), row.expected);
        EXPECT_EQ(h.mspFrames, 0);

        // Completing again without a change sends nothing; a change to false neither.
        h.writer.setParameterListComplete(true);
        // Back to false, so that the next true is a real change and counts as a new completion.
        h.writer.setParameterListComplete(false);
        EXPECT_EQ(h.sent.commandCount(kCmdSetMessageInterval), row.expected);

        // Drop, new link, next completed download: both requests again.
        h.writer.setParameterListComplete(true);
        // The drop resets the completed flag in the record, so no explicit false is needed before
        // the next completion.
        h.connection.setIsConnected(false);
        h.link(QString::fromLatin1(row.protocol));
        h.writer.setParameterListComplete(true);
        // The flag has risen three times: at first, after the explicit false and after the drop.
        // MAVLink therefore has 3 of each request, the other protocols 3 * 0 = 0.
        EXPECT_EQ(h.sent.commandCount(kCmdSetMessageInterval), 3 * row.expected);
        EXPECT_EQ(h.sent.commandCount(kCmdRequestMessage), 3 * row.expected);
    }
}

// Entering AUTO asks for the mission unless the record holds one; any spelling of the name.
TEST(MainControllerTest, AutoModeRequestsTheMissionOnce) {
    struct Row {
        const char *name;
        QStringList modes;
        bool missionLoaded;
        int requests;
    };
    // The name is compared without regard to case but as a whole: AUTOTUNE starts with AUTO and
    // must not ask. Only a change into AUTO counts, so three AUTO in a row give one request, and
    // AUTO, FBWA, AUTO give two.
    const std::vector<Row> rows = {
        {"Auto", {"Auto"}, false, 1},
        {"auto", {"auto"}, false, 1},
        {"staying in AUTO", {"AUTO", "AUTO", "AUTO"}, false, 1},
        {"leaving and entering again", {"AUTO", "FBWA", "AUTO"}, false, 2},
        {"other modes", {"FBWA", "RTL", "AUTOTUNE"}, false, 0},
        {"mission already loaded", {"AUTO", "FBWA", "AUTO"}, true, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Harness h;
        h.link(QStringLiteral("mavlink"));
        if (row.missionLoaded) {
            // Two items, the home item and one waypoint, are in the record before any mode change;
            // the log line checked below names this count of 2.
            Waypoint home, first;
            first.seq = 1;
            h.writer.updateWaypoints({home, first}, 2);
        }
        testsupport::LogCapture log;
        for (const QString &mode : row.modes)
            h.writer.setFlightMode(mode);
        EXPECT_EQ(h.sent.count(kMissionRequestList), row.requests);
        EXPECT_EQ(log.records.filter(QStringLiteral("正在请求航点列表")).size(), row.requests);
        // The record is looked at on each entry into AUTO: both entries log that the list is
        // there, and neither sends a request.
        if (row.missionLoaded)
            EXPECT_EQ(log.records.filter(QStringLiteral("航点列表已存在，共2个航点")).size(), 2);
    }
}

// A failing settings load: logged, shown where the spinner was, and no reaction installed.
TEST(MainControllerTest, FailingSettingsLoadInstallsNoReactions) {
    // Not started yet: the error text must be set first, because the Harness's settings loader
    // throws only when it is non-empty.
    Harness h(false);
    h.settingsError = QStringLiteral("store unreadable");
    testsupport::LogCapture log;
    h.startController();
    EXPECT_FALSE(h.controller->servicesReady());
    EXPECT_FALSE(h.controller->mapReady());
    EXPECT_TRUE(h.controller->initError().contains(QStringLiteral("store unreadable")));
    EXPECT_TRUE(log.records.contains(QStringLiteral("服务初始化失败: store unreadable")));
    // The keep-awake call is made even though the load fails.
    EXPECT_EQ(h.keepAwake.acquires, 1);

    // From here each trigger of the other tests is pulled in turn: link, completed parameters,
    // AUTO and a drop. With no reactions installed the record keeps its 12 satellites and not one
    // MAVLink frame goes out.
    h.link(QStringLiteral("mavlink"));
    h.satellites(12);
    h.writer.setParameterListComplete(true);
    h.writer.setFlightMode(QStringLiteral("AUTO"));
    h.connection.setIsConnected(false);
    EXPECT_EQ(h.data().satelliteCount(), 12) << "no clear on drop";
    EXPECT_TRUE(h.sent.messageIds.empty());
    EXPECT_FALSE(h.controller->paramBannerVisible());
}

// The banner shows only while a download is above 0 %, not complete and not closed by the user.
// The steps build on each other, so their order matters.
TEST(MainControllerTest, ParameterBannerTruthTable) {
    Harness h;
    int notifications = 0;
    QObject::connect(h.controller.get(), &MainController::paramBannerChanged, &h.context, [&] { ++notifications; });
    auto shown = [&] { return h.controller->paramBannerVisible(); };

    EXPECT_FALSE(shown()) << "no download";
    h.writer.setParamProgress(0);
    EXPECT_FALSE(shown()) << "0 % shows nothing";
    h.writer.setParamProgress(37);
    EXPECT_TRUE(shown()) << "37 %";
    EXPECT_EQ(h.controller->paramProgress(), 37);
    EXPECT_GT(notifications, 0);
    h.writer.setParameterListComplete(true);
    EXPECT_FALSE(shown()) << "complete";

    // The user closes the banner during a download; later downloads stay hidden.
    h.writer.setParameterListComplete(false);
    h.writer.setParamProgress(12);
    ASSERT_TRUE(shown());
    h.controller->closeParamProgress();
    EXPECT_FALSE(shown()) << "closed";
    EXPECT_FALSE(h.controller->showParamProgress());
    // A link coming up and dropping resets the record. The 37 % that showed the banner earlier
    // must now leave it hidden, so the user's choice outlives the link.
    h.connection.setIsConnected(true);
    h.connection.setIsConnected(false);
    h.writer.setParamProgress(37);
    EXPECT_FALSE(shown()) << "closed, then a new download";
}

// The window starts hidden, and a second toggle brings it back to that state.
TEST(MainControllerTest, OpenIpcWindowToggles) {
    Harness h;
    EXPECT_FALSE(h.controller->showOpenIpcWindow());
    h.controller->toggleOpenIpcWindow();
    EXPECT_TRUE(h.controller->showOpenIpcWindow());
    h.controller->toggleOpenIpcWindow();
    EXPECT_FALSE(h.controller->showOpenIpcWindow());
}

} // namespace

// The update service is made after the settings load and runs one silent check at the start.
namespace {

TEST(MainControllerTest, StartRegistersTheUpdateServiceAfterTheSettingsAndChecksSilentlyOnce) {
    Harness h(false);
    std::unique_ptr<VersionService> service;
    // Stays -1 if the factory is never called. The expected 1 shows that the settings had been
    // loaded once by the time the service was made.
    int loadsWhenMade = -1;
    auto env = h.environment();
    // Replaces the Harness's factory, which returns no service. The test owns the service through
    // the unique_ptr and the controller gets a plain pointer.
    env.registerVersionService = [&] {
        loadsWhenMade = h.settingsLoads;
        VersionService::Environment venv;
        venv.manifestUrl = QUrl(QStringLiteral("http://127.0.0.1:9/update.json")); // refused before sending
        venv.localBuildNumber = [] { return QStringLiteral("1"); };
        venv.chinese = [] { return false; };
        service = std::make_unique<VersionService>(venv);
        return service.get();
    };
    testsupport::LogCapture log;
    h.controller = std::make_unique<MainController>(env);
    h.controller->onStart();
    EXPECT_EQ(loadsWhenMade, 1);
    EXPECT_EQ(h.controller->versionService(), service.get());
    // Read straight after onStart without running the event loop, so the failed check must have
    // been logged by then, and only once.
    EXPECT_EQ(log.records.filter(QStringLiteral("版本检测失败: ")).size(), 1);
    EXPECT_FALSE(service->noUpdateDialogOpen()); // silent
    // The service is declared after the Harness and would be destroyed first. Resetting the
    // controller here ends it while the service it points to still exists.
    h.controller.reset();
}

} // namespace
