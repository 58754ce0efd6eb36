// The mission planner against the simulated vehicle over TCP: a plan of every kind the planner
// models, edited in the item editor, plus one item of a command it does not model, goes up and
// comes back field by field as it was planned.

#include "sim_process.h"

#include "app/pages/mission/mission_items.h"
#include "pages/main/map/map_camera.h"
#include "pages/mission/controllers/mission_planning_controller.h"
#include "services/connection/connection_service.h"
#include "services/database/database_service.h"
#include "services/telemetry/telemetry_service.h"
#include "states/connection_state.h"
#include "support/qt_printers.h"
#include "support/ui_recorder.h"
#include "translations/app_translations.h"
#include "utils/location_util.h"
#include "utils/storage_util.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using e2e::SimProcess;
using e2e::waitFor;

// Stands in for the map view: the zoom is fixed at 16, the centre is an invalid coordinate and
// both moves do nothing, so the planner runs without a map.
class NoCamera : public MapCamera {
public:
    QObject *controller() override { return this; }
    QGeoCoordinate center() const override { return {}; }
    double zoom() const override { return 16; }
    void jumpTo(const QGeoCoordinate &, double) override {}
    void flyTo(const QGeoCoordinate &, double) override {}
};

// Equality is exact, except that two NaN values count as the same: NaN never equals itself, so a
// plain comparison would fail on a parameter that came back unchanged. NaN against 0 is still a
// difference.
bool sameParam(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

TEST(MissionEndToEnd, EveryKindAndAnUnmodelledItemGoUpAndComeBackAsPlanned) {
    AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
    QTemporaryDir dir;
    // The override is process-wide, so it is set before any service starts and put back at the end
    // of the test.
    StorageUtil::setFilePathOverride(dir.filePath(QStringLiteral("store.ini")));
    ConnectionState state;
    state.onStart();
    TelemetryService telemetry;
    DatabaseService database(dir.filePath(QStringLiteral("databases/flight_records.db")));
    // The service is declared after the state and telemetry it refers to, so it is also destroyed
    // before them when an ASSERT leaves the test early.
    auto service = std::make_unique<ConnectionService>(state, [&] { return &telemetry; });
    service->onStart();
    // Port 0 leaves the choice to the simulator; the port really used is read from its output.
    SimProcess sim(QStringList{QStringLiteral("--tcp"), QStringLiteral("0")});
    const int port = sim.waitForPort(QStringLiteral("tcp"));
    ASSERT_GT(port, 0);
    service->updateTcpHost(QStringLiteral("127.0.0.1"));
    service->updateTcpPort(QString::number(port));
    service->connectTcp();
    ASSERT_TRUE(waitFor([&] { return telemetry.currentProtocol() == QLatin1String("mavlink"); }, 30000));

    // Upload and download are judged by the messages recorded here, so the recorder exists before
    // the planner does.
    testsupport::UiRecorder ui;

    MissionPlanningController::Environment env;
    env.telemetry = &telemetry;
    env.database = &database;
    env.createCamera = [] { return std::make_unique<NoCamera>(); };
    env.openLocation = [] { return std::make_unique<LocationStream>(); };
    MissionPlanningController planner(env);
    planner.onStart();

    // The item the planner does not model arrives from a saved set: DO_CHANGE_SPEED (178).
    const QString setId = DatabaseService::newWaypointSetId();
    // Waiting for the save to finish makes sure the set is stored before loadWaypoints asks for
    // it.
    database
        .saveWaypointSet(setId, QStringLiteral("speed"), {missiontest::item(0, 178, -35.36, 149.16, 0, 1, 22, -1, 0)})
        .waitForFinished();
    planner.loadWaypoints(setId);
    ASSERT_TRUE(waitFor([&] { return planner.waypointCount() == 1; }, 5000));

    // MAVLink command numbers: VTOL takeoff, waypoint, timed loiter, loiter to altitude, land,
    // VTOL land and return to launch. The loaded item holds index 0, so kinds[i] becomes item i +
    // 1. Positions differ from item to item, so a swap would show: i = 4 gives latitude -35.3592
    // and longitude 149.1665.
    const double lat = -35.3632, lon = 149.1652;
    const int kinds[] = {84, 16, 19, 31, 21, 85, 20};
    for (int i = 0; i < 7; ++i)
        planner.addWaypoint(QGeoCoordinate(lat + i * 0.001, lon + (i % 3) * 0.0013), kinds[i]);

    // Edit parameters of several kinds through the editor, as the panels would.
    auto edit = [&](int index, const std::function<void(BaseWaypointEditController &)> &change) {
        // One full round through the editor: open it on the item, change it, save, and wait for it
        // to close. The extra pass of the event loop delivers what is still queued before the next
        // item is opened.
        planner.editWaypoint(index);
        ASSERT_TRUE(planner.editor()->isOpen());
        change(*planner.editor()->controller());
        planner.editor()->controller()->saveWaypoint();
        ASSERT_TRUE(waitFor([&] { return !planner.editor()->isOpen(); }, 1000));
        QCoreApplication::processEvents();
    };
    // These operations belong to the controllers of particular kinds and are not called through
    // the base type, so they are looked up by name at run time. The name must match an invokable
    // method that takes a double.
    auto apply = [](BaseWaypointEditController &c, const char *operation, double v) {
        QMetaObject::invokeMethod(&c, operation, Q_ARG(double, v));
    };
    // Item 1 is the VTOL takeoff, kinds[0].
    edit(1, [&](BaseWaypointEditController &c) {
        apply(c, "updateTransitionHeading", 3);
        apply(c, "updateYawAngle", 270);
        c.updateAltitude(35);
    });
    edit(2, [&](BaseWaypointEditController &c) {
        apply(c, "updateHoldTime", 5);
        apply(c, "updateAcceptRadius", 12);
        apply(c, "updatePassRadius", -20);
    });
    // The radius of the timed loiter ends up in param3, which the last check of the test reads as
    // 80.
    edit(3, [&](BaseWaypointEditController &c) {
        apply(c, "updateLoiterTime", 45);
        apply(c, "updateHeadingRequired", 1);
        apply(c, "updateRadius", 80);
        apply(c, "updateXtrackLocation", 1);
    });
    // 200.5 has an exact binary form, so the altitude can be compared without a tolerance after
    // the trip to the vehicle.
    edit(4, [&](BaseWaypointEditController &c) {
        apply(c, "updateHeadingRequired", 1);
        apply(c, "updateRadius", 150);
        c.updateAltitude(200.5);
    });
    edit(5, [&](BaseWaypointEditController &c) {
        apply(c, "updateAbortAltitude", 25);
        apply(c, "updatePrecisionLandMode", 2);
        apply(c, "updateYawAngle", 90);
    });
    // The last edit is the VTOL landing; item 7, the return to launch, stays as addWaypoint made
    // it.
    edit(6, [&](BaseWaypointEditController &c) {
        apply(c, "updateLandBehavior", 2);
        apply(c, "updateApproachAltitude", 45);
        apply(c, "updateYawAngle", 180);
    });
    // One loaded item and seven added ones.
    ASSERT_EQ(planner.waypointCount(), 8);
    // A copy, taken before the upload, so that the later addition and the download cannot change
    // what the result is compared with.
    const std::vector<Waypoint> planned = planner.waypoints().items();

    planner.uploadMission();
    // The message is looked up through the same translation key, and on a timeout everything
    // recorded so far is printed.
    ASSERT_TRUE(waitFor(
        [&] { return ui.messages().contains(AppTranslations::tr(QStringLiteral("mission.upload.success"))); }, 40000))
        << ui.messages().join(QStringLiteral(" | ")).toStdString();

    // Something else in the plan, then the vehicle's mission replaces it.
    planner.addWaypoint(QGeoCoordinate(0, 0), 16);
    planner.downloadMission();
    ASSERT_TRUE(waitFor(
        [&] { return ui.messages().contains(AppTranslations::tr(QStringLiteral("mission.download.success"))); }, 40000))
        << ui.messages().join(QStringLiteral(" | ")).toStdString();
    // The plan held nine items before the download, so eight shows that the vehicle's mission
    // replaced it and was not appended.
    ASSERT_EQ(planner.waypointCount(), 8);
    std::vector<int> commands;
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const Waypoint &a = planned[static_cast<size_t>(i)];
        const Waypoint &b = planner.waypoints().at(i);
        commands.push_back(b.command);
        EXPECT_EQ(b.seq, i);
        EXPECT_EQ(b.command, a.command);
        // The tolerance is one step of a coordinate stored as an integer of 1e-7 degrees, about a
        // centimetre on the ground.
        EXPECT_NEAR(b.position.latitude(), a.position.latitude(), 1e-7);
        EXPECT_NEAR(b.position.longitude(), a.position.longitude(), 1e-7);
        EXPECT_EQ(b.altitude, a.altitude);
        EXPECT_EQ(b.frame, a.frame);
        EXPECT_TRUE(sameParam(b.param1, a.param1)) << b.param1 << " vs " << a.param1;
        EXPECT_TRUE(sameParam(b.param2, a.param2)) << b.param2 << " vs " << a.param2;
        EXPECT_TRUE(sameParam(b.param3, a.param3)) << b.param3 << " vs " << a.param3;
        EXPECT_TRUE(sameParam(b.param4, a.param4)) << b.param4 << " vs " << a.param4;
    }
    // The loop only compares the two plans with each other; these literal values also catch a plan
    // that was already wrong before it was uploaded.
    EXPECT_EQ(commands, (std::vector<int>{178, 84, 16, 19, 31, 21, 85, 20}));
    EXPECT_EQ(planned[0].param2, 22); // the unmodelled item's parameters, not a plain waypoint's
    EXPECT_EQ(planned[3].param3, 80);

    // The planner is closed while its link and database still exist. The database then finishes
    // its work before the temporary directory, declared ahead of it, is removed.
    planner.onClose();
    service->disconnect();
    waitFor([&] { return !state.isConnected(); }, 5000);
    service.reset();
    database.waitForIdle();
    StorageUtil::setFilePathOverride(QString());
}

} // namespace
