/*
 * Drives the mission planner through a Harness and checks plan, camera, toasts and sent items from
 * outside. A typical test adds items by taps or addWaypoint, or feeds a mission through the writer
 * after downloadMission, then reads the result, settling first where it arrives later. Helpers in
 * mission_geometry are also called directly, with expected values worked out by hand. Plan items
 * carry a seq equal to their list index, while a mission sent or received has the home item in
 * front, so index i there is i - 1 in the planner.
 */
#include "mission_harness.h"

#include "map/map_geometry.h"
#include "models/saved_sets.h"
#include "pages/main/map/mission_pin_model.h"
#include "pages/mission/controllers/mission_geometry.h"
#include "routes/app_pages.h"

#include <reactive/router.h>
#include <reactive/service_registry.h>

#include <QPointer>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace missiontest;
// NaN never equals itself, so values made from it are compared with std::isnan.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Whether every located item of the plan lies inside the view the camera shows (800 x 600, the
// size the planner assumes while its map has none).
::testing::AssertionResult missionInView(const MissionPlanningController &planner, const MapCamera &camera) {
    // Projects each item to pixels with the camera's present centre and zoom; a point exactly on
    // an edge counts as inside.
    const sv::map::Camera view{
        {camera.center().latitude(), camera.center().longitude()}, camera.zoom(), QSizeF(800, 600)};
    for (const Waypoint &w : planner.waypoints().items()) {
        if (w.command == MissionPlanningController::kRtlCommand || w.place() != Waypoint::Place::valid)
            continue; // only items with a position are framed
        const QPointF p = view.toScreen({w.position.latitude(), w.position.longitude()});
        if (p.x() < 0 || p.x() > 800 || p.y() < 0 || p.y() > 600)
            return ::testing::AssertionFailure() << "item " << w.seq << " at " << p.x() << "," << p.y();
    }
    return ::testing::AssertionSuccess();
}

// Adds by tapping: each step is (command to choose, whether add mode is still on afterwards).
TEST(MissionPlanner, AddRenumberAndRtlBlocksTaps) {
    // Commands are MAVLink numbers: in these tests 16 is a plain waypoint, 20 the RTL, 21 a
    // landing, 177 a jump and 178 a speed change.
    Harness h;
    h.start();
    h.planner->pressAddButton();
    ASSERT_TRUE(h.planner->isAddingMode());
    // Three waypoints at 47.000, 47.001 and 47.002; each needs a tap and a kind, and add mode
    // stays on between them.
    for (int i = 0; i < 3; ++i)
        h.tapAndChoose(QGeoCoordinate(47.0 + i * 0.001, 8.0), 16);
    h.tapAndChoose(QGeoCoordinate(47.01, 8.0), 21);
    ASSERT_EQ(h.planner->waypointCount(), 4);
    const Waypoint &land = h.planner->waypoints().at(3);
    EXPECT_EQ(land.seq, 3); // shown as pin 4
    EXPECT_EQ(land.command, 21);
    EXPECT_EQ(land.altitude, 120);
    EXPECT_EQ(land.position, QGeoCoordinate(47.01, 8.0));
    EXPECT_TRUE(h.planner->isAddingMode());

    // An RTL ends the plan: the toast, then a tap is refused and add mode goes off.
    h.tapAndChoose(QGeoCoordinate(47.02, 8.0), 20);
    EXPECT_EQ(h.ui.messages("success"), QStringList{Harness::tr("mission.land.waypoint.added")});
    EXPECT_TRUE(h.planner->isAddingMode());
    h.planner->onMapTap(QGeoCoordinate(47.03, 8.0));
    EXPECT_FALSE(h.planner->kindDialogOpen());
    EXPECT_FALSE(h.planner->isAddingMode());
    EXPECT_EQ(h.ui.messages("error"), QStringList{Harness::tr("mission.land.waypoint.error")});
    // The add button refuses too, and leaves the mode as it is.
    h.planner->pressAddButton();
    EXPECT_FALSE(h.planner->isAddingMode());
    EXPECT_EQ(h.ui.messages("error").size(), 2);
    EXPECT_EQ(h.planner->waypointCount(), 5);

    // Deleting the RTL (confirmed) allows adding again; cancelled deletes keep the list.
    h.planner->removeWaypoint(1);
    h.answer(false);
    EXPECT_EQ(h.planner->waypointCount(), 5);
    h.planner->removeWaypoint(4);
    h.answer(true);
    EXPECT_EQ(h.commands(), (std::vector<int>{16, 16, 16, 21}));
    // Removing index 0 from {16, 16, 16, 21} shifts the rest down and renumbers them 0 to 2, which
    // closes the gap.
    h.planner->removeWaypoint(0);
    h.answer(true);
    EXPECT_EQ(h.seqs(), (std::vector<int>{0, 1, 2}));
    h.planner->pressAddButton();
    EXPECT_TRUE(h.planner->isAddingMode());
    // A landing item at the end does not stop further adds as an RTL does: 19 goes in after 21 and
    // gets seq 3.
    h.tapAndChoose(QGeoCoordinate(47.05, 8.0), 19);
    EXPECT_EQ(h.commands(), (std::vector<int>{16, 16, 21, 19}));
    EXPECT_EQ(h.seqs(), (std::vector<int>{0, 1, 2, 3}));
}

TEST(MissionPlanner, TapAsksForTheKindAtOnceAndDismissedDialogAddsNothing) {
    Harness h;
    h.start();
    h.planner->onMapTap(QGeoCoordinate(1, 1)); // not in add mode
    EXPECT_FALSE(h.planner->kindDialogOpen());
    h.planner->toggleAddingMode();
    h.camera->doubleTap(); // the map's zoom; the map tells no tap for it
    EXPECT_FALSE(h.planner->kindDialogOpen());
    h.planner->onMapTap(QGeoCoordinate(1, 1));
    EXPECT_TRUE(h.planner->kindDialogOpen());
    h.planner->dismissKindDialog();
    // A kind that comes in after the dialog was dismissed must not bring the tapped point back.
    h.planner->chooseKind(16);
    EXPECT_EQ(h.planner->waypointCount(), 0);
}

// Two ways to move an item are checked: the on-map edit, where the item follows the map centre,
// and the pin drag, where pixels are turned into degrees.
TEST(MissionPlanner, OnMapEditFollowsTheCameraAndDragUsesTheMercatorScale) {
    Harness h;
    h.start();
    h.planner->toggleAddingMode();
    h.tapAndChoose(QGeoCoordinate(0, 0), 16);
    h.tapAndChoose(QGeoCoordinate(0.01, 0), 20);
    h.planner->focusWaypoint(1); // RTL: nothing
    EXPECT_FALSE(h.planner->isEditingWaypoint());
    h.planner->focusWaypoint(0);
    // Focusing starts the edit and zooms to 18; from here a drag of the map is copied into item 0.
    EXPECT_TRUE(h.planner->isEditingWaypoint());
    EXPECT_EQ(h.planner->zoom(), 18);
    h.camera->drag(QGeoCoordinate(0.002, 0.003));
    EXPECT_EQ(h.planner->waypoints().at(0).position, QGeoCoordinate(0.002, 0.003));
    h.planner->cancelWaypointEdit(); // the item stays where the camera put it
    EXPECT_EQ(h.planner->waypoints().at(0).position, QGeoCoordinate(0.002, 0.003));

    // Drag at latitude 0, zoom 16: 10 px right is 10 * 156543.03392 / 65536 / 111111 degrees east.
    const QGeoCoordinate moved = mission_geometry::dragged(QGeoCoordinate(0, 0), 10, 0, 16);
    // Zoom 16 gives about 2.389 m per pixel, so 10 px is 23.89 m or 0.000215 degrees; the next
    // check pins the exact formula.
    EXPECT_NEAR(moved.longitude(), 0.000215, 0.0000005);
    EXPECT_DOUBLE_EQ(moved.longitude(), 10 * 156543.03392 / 65536 / 111111);
    EXPECT_EQ(moved.latitude(), 0);
    EXPECT_GT(mission_geometry::dragged(QGeoCoordinate(0, 0), 0, -10, 16).latitude(), 0); // up is north

    // Back to zoom 16 first: the edit went to 18, where the same 10 px would cover only a quarter
    // of the distance.
    h.camera->flyTo(QGeoCoordinate(0, 0), 16);
    h.planner->startDraggingWaypoint(0);
    h.planner->updateDraggingWaypoint(10, 0, 1); // another pin: ignored
    h.planner->updateDraggingWaypoint(10, 0, 0);
    h.planner->endDraggingWaypoint();
    // Starts from the 0.003 the edit left; had the update for pin 1 counted too, the shift would
    // be 0.00043 and miss the tolerance.
    EXPECT_NEAR(h.planner->waypoints().at(0).position.longitude(), 0.003 + 0.000215, 0.0000005);
    EXPECT_EQ(h.planner->waypoints().at(0).seq, 0);
    EXPECT_FALSE(h.planner->isDraggingWaypoint());
}

// Uploading puts a home item in front, so three planned items go out as four, numbered 0 to 3.
TEST(MissionPlanner, UploadSendsHomeThenThePlanUnchanged) {
    for (const bool armed : {true, false}) {
        SCOPED_TRACE(armed);
        Harness h;
        h.writer.setArmed(armed);
        h.writer.setHomePosition(QGeoCoordinate(-35.36, 149.16));
        h.writer.setHomeAltitude(584);
        h.planner->addWaypoint(QGeoCoordinate(-35.361, 149.16), 16);
        h.planner->addWaypoint(QGeoCoordinate(-35.362, 149.16), 19);
        h.planner->addWaypoint(QGeoCoordinate(-35.363, 149.16), 21);
        h.planner->uploadMission();
        h.settle();
        EXPECT_TRUE(h.planner->busyText().isEmpty());
        ASSERT_EQ(h.sent.size(), 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(h.sent[static_cast<size_t>(i)].seq, i);
        const Waypoint &home = h.sent[0];
        EXPECT_EQ(home.command, 16);
        EXPECT_EQ(home.position, QGeoCoordinate(-35.36, 149.16));
        EXPECT_EQ(home.altitude, 584);
        EXPECT_TRUE(home.current);
        // The home item's param4 is NaN for a disarmed vehicle and a number for an armed one; the
        // outer loop runs both.
        EXPECT_EQ(std::isnan(home.param4), !armed);
        for (size_t i = 1; i < 4; ++i) {
            EXPECT_FALSE(h.sent[i].current);
            EXPECT_TRUE(h.sent[i].autocontinue);
            EXPECT_EQ(h.sent[i].command, h.planner->waypoints().at(static_cast<int>(i) - 1).command);
        }
        EXPECT_EQ(h.ui.messages("success"), QStringList{Harness::tr("mission.upload.success")});
    }
}

TEST(MissionPlanner, UploadOutcomes) {
    Harness empty;
    empty.planner->uploadMission();
    empty.settle();
    EXPECT_EQ(empty.ui.messages("warning"), QStringList{Harness::tr("mission.upload.no_waypoints")});

    Harness refused;
    // The upload finishes normally with false, without an exception, so the general failure text
    // is shown.
    refused.accept = false;
    refused.planner->addWaypoint(QGeoCoordinate(1, 1), 16);
    refused.planner->uploadMission();
    refused.settle();
    EXPECT_EQ(refused.ui.messages("error"), QStringList{Harness::tr("mission.upload.failed")});

    // accept is still true here, so the failure comes from the adapter not supporting uploads
    // under this name.
    Harness msp(QStringLiteral("msp"));
    msp.planner->addWaypoint(QGeoCoordinate(1, 1), 16);
    msp.planner->uploadMission();
    msp.settle();
    EXPECT_EQ(msp.ui.messages("error"), QStringList{Harness::tr("mission.upload.failed")});
}

// A download ends when the vehicle record changes or when the time runs out, and the outcomes
// treat the existing plan differently: a timeout or a missing link keeps it, a mission holding
// only home clears it.
TEST(MissionPlanner, DownloadWaitsForTheTransfer) {
    const std::vector<Waypoint> plan{item(0, 16, 1, 1)};
    {
        SCOPED_TRACE("nothing arrives: the plan stays and the wait ends with a warning");
        Harness h;
        h.planner->addWaypoint(QGeoCoordinate(1, 1), 16);
        h.planner->downloadMission();
        EXPECT_FALSE(h.planner->busyText().isEmpty());
        h.clock.clock.advance(MissionPlanningController::kDownloadTimeoutMs - 1);
        EXPECT_FALSE(h.planner->busyText().isEmpty());
        h.clock.clock.advance(1);
        EXPECT_TRUE(h.planner->busyText().isEmpty());
        EXPECT_EQ(h.planner->waypointCount(), 1);
        EXPECT_EQ(h.ui.messages("warning"), QStringList{Harness::tr("mission.download.timeout")});
    }
    {
        SCOPED_TRACE("only the home item: the plan is cleared with a warning");
        Harness h;
        h.planner->addWaypoint(QGeoCoordinate(1, 1), 16);
        h.planner->downloadMission();
        // One item is home alone, so nothing is left once item 0 is dropped. No settle() is
        // needed: the planner reacts within the writer's call.
        h.writer.updateWaypoints({item(0, 16, 5, 5, 500, 0, 0, 0, 0, 0)}, 1);
        EXPECT_EQ(h.planner->waypointCount(), 0);
        EXPECT_EQ(h.ui.messages("warning"), QStringList{Harness::tr("mission.download.no_waypoints")});
    }
    {
        SCOPED_TRACE("n items, arriving 10 s late: item 0 dropped, the rest renumbered and kept as sent");
        Harness h;
        h.planner->addWaypoint(QGeoCoordinate(1, 1), 16);
        h.planner->downloadMission();
        // 10 s must stay below kDownloadTimeoutMs, or the wait would be over before the items
        // come.
        h.clock.clock.advance(10000);
        h.writer.updateWaypoints({item(0, 16, 5, 5, 500, 0, 0, 0, 0, 0), item(1, 178, 5, 5, 0, 1, 22, -1, 0, 2),
                                  item(2, 19, 5.1, 5, 650, 30, 1, 80, 1, 0), item(3, 21, 5.2, 5, 0, 5, 2, 0, 90, 3)},
                                 4);
        EXPECT_TRUE(h.planner->busyText().isEmpty());
        EXPECT_TRUE(missionInView(*h.planner, *h.camera)) << "the downloaded mission is framed";
        // Items at 5.1 and 5.2 give the middle 5.15. Counting the speed change stored at 5.0 would
        // give 5.1 and miss the 0.01 tolerance.
        EXPECT_NEAR(h.camera->center().latitude(), 5.15, 0.01) << "the speed change has no position to frame";
        EXPECT_EQ(h.commands(), (std::vector<int>{178, 19, 21}));
        EXPECT_EQ(h.seqs(), (std::vector<int>{0, 1, 2}));
        const Waypoint &speed = h.planner->waypoints().at(0);
        EXPECT_EQ(speed.param2, 22);
        EXPECT_EQ(speed.param3, -1);
        EXPECT_EQ(speed.frame, 2);
        EXPECT_EQ(h.planner->waypoints().at(1).frame, 0); // a sea-level item keeps its reference
        EXPECT_EQ(h.ui.messages("success"), QStringList{Harness::tr("mission.download.success")});
        // A later record change (an upload) does not touch the plan.
        h.writer.updateWaypoints({}, 0);
        // The download is over, so the planner no longer takes the record as a new plan.
        EXPECT_EQ(h.planner->waypointCount(), 3);
        // The unmodelled item is not opened in the editor (it would come back as a plain waypoint).
        h.planner->editWaypoint(0);
        EXPECT_FALSE(h.planner->editor()->isOpen());
        // ...and goes up exactly as it came.
        h.planner->uploadMission();
        h.settle();
        ASSERT_EQ(h.sent.size(), 4u);
        EXPECT_EQ(h.sent[1].command, 178);
        EXPECT_EQ(h.sent[1].param2, 22);
        EXPECT_EQ(h.sent[1].frame, 2);
    }
    {
        SCOPED_TRACE("no link: the empty record leaves the plan at once");
        // An empty protocol sets no adapter. The answer comes without moving the clock, and unlike
        // the home-only case the plan is kept.
        Harness h(QString{});
        h.planner->addWaypoint(QGeoCoordinate(1, 1), 16);
        h.planner->downloadMission();
        EXPECT_TRUE(h.planner->busyText().isEmpty());
        EXPECT_EQ(h.planner->waypointCount(), 1);
        EXPECT_EQ(h.ui.messages("warning"), QStringList{Harness::tr("mission.download.no_waypoints")});
    }
}

// Framing: the span of the located items fills the viewport less its margins; RTL items and a
// lone item (framed at the closest zoom) behave as the planner needs.
TEST(MissionPlanner, FramingFitsEveryLocatedItem) {
    using mission_geometry::framing;
    EXPECT_FALSE(framing({}, QSizeF(800, 600), 60, 18));
    EXPECT_FALSE(framing({item(0, 20, 0, 0)}, QSizeF(800, 600), 60, 18)) << "RTL flies home: no place of its own";
    // A single point has no span to fit, so the zoom stops at the cap of 18. The RTL at 0,0 is
    // left out, or the centre would move away from 10,20.
    const auto lone = framing({item(0, 16, 10, 20), item(1, 20, 0, 0)}, QSizeF(800, 600), 60, 18);
    ASSERT_TRUE(lone);
    EXPECT_EQ(lone->zoom, 18);
    EXPECT_NEAR(lone->center.latitude(), 10, 1e-9);
    EXPECT_NEAR(lone->center.longitude(), 20, 1e-9);
    // 0.1 degrees of longitude on a 680 px wide free area: 680 / (0.1 / 360) px for the world.
    const auto wide = framing({item(0, 16, 0, 0), item(1, 16, 0, 0.1)}, QSizeF(800, 600), 60, 18);
    ASSERT_TRUE(wide);
    // 680 is 800 less 60 on both sides. The world would be 2,448,000 px wide, or 9562.5 tiles of
    // 256 px, which is zoom 13.22. Both items share a latitude, so only the width limits.
    EXPECT_NEAR(wide->zoom, std::log2(680 / (0.1 / 360) / 256), 1e-9);
    EXPECT_NEAR(wide->center.longitude(), 0.05, 1e-9);
}

// The approach runs 300 m from the landing point against the aircraft's heading (south while no
// heading came) and turns with it; without a landing item a heading change rebuilds nothing.
TEST(MissionPlanner, ApproachLinesFollowTheHeading) {
    Harness h;
    int rebuilt = 0;
    QObject::connect(h.planner.get(), &MissionPlanningController::approachLinesChanged, &h.ctx, [&] { ++rebuilt; });
    h.planner->addWaypoint(QGeoCoordinate(0, 0), 16);
    // Adding the waypoint may have signalled already; counting starts afresh so that only the
    // heading change is seen.
    rebuilt = 0;
    h.writer.setHeading(10);
    EXPECT_EQ(rebuilt, 0);
    // Heading 0 is due north, so the approach must lie to the south: 300 m at 111111 m per degree
    // is 0.0027 degrees below the landing point.
    h.writer.setHeading(0);
    h.planner->addWaypoint(QGeoCoordinate(0, 0), 21);
    QVariantList lines = h.planner->approachLines();
    ASSERT_EQ(lines.size(), 3);
    QGeoCoordinate end = lines[0].toMap()[QStringLiteral("path")].toList()[1].value<QGeoCoordinate>();
    EXPECT_NEAR(end.latitude(), -300 / 111111.0, 1e-12);
    EXPECT_NEAR(end.longitude(), 0, 1e-12);
    rebuilt = 0;
    h.writer.setHeading(90);
    EXPECT_EQ(rebuilt, 1);
    // With the aircraft heading east the far end swings to the west, so the same 0.0027 degrees
    // now shows in longitude.
    end = h.planner->approachLines()[0].toMap()[QStringLiteral("path")].toList()[1].value<QGeoCoordinate>();
    EXPECT_NEAR(end.longitude(), -300 / 111111.0, 1e-12);
    const QGeoCoordinate side =
        h.planner->approachLines()[1].toMap()[QStringLiteral("path")].toList()[0].value<QGeoCoordinate>();
    // With heading 90 a sideways offset is a change of latitude, 20 / 111111 or 0.00018 degrees;
    // abs leaves open which side this line is on.
    EXPECT_NEAR(std::abs(side.latitude()), 20 / 111111.0, 1e-12); // 20 m to the side
}

TEST(MissionPlanner, TotalDistanceText) {
    // Below 1000 m the text has one decimal in metres, from 1000 m on two decimals in kilometres:
    // 999.94 gives 999.9m and 1234.5 gives 1.23km.
    struct Case {
        double metres;
        const char *shown;
    } cases[] = {{999.94, "999.9m"}, {1234.5, "1.23km"}, {0, "0.0m"}, {1000, "1.00km"}};
    AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
    for (const Case &c : cases)
        EXPECT_EQ(mission_geometry::distanceText(c.metres), QString::fromUtf8(c.shown)) << c.metres;
    AppTranslations::instance().setLocaleName(QStringLiteral("zh_CN"));
    EXPECT_EQ(mission_geometry::distanceText(1234.5), QStringLiteral("1.23公里"));
    // The translations are one shared instance, so the language is put back before English texts
    // are compared again.
    AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));

    Harness h;
    EXPECT_EQ(h.planner->totalDistanceText(), QString());
    h.planner->addWaypoint(QGeoCoordinate(0, 0), 16);
    EXPECT_EQ(h.planner->totalDistanceText(), QStringLiteral("0.0m"));
    // Two legs through an RTL item's stored position: 2 x 0.01° of a 6378137 m sphere.
    h.planner->addWaypoint(QGeoCoordinate(0, 0.01), 20);
    h.planner->addWaypoint(QGeoCoordinate(0, 0.02), 16);
    // One leg is 1113.19 m, so the two add up to 2226.39 m and the text reads 2.23km.
    const double leg = 6378137 * 0.01 * mission_geometry::kPi / 180;
    EXPECT_EQ(h.planner->totalDistanceText(), QString::number(2 * leg / 1000, 'f', 2) + QStringLiteral("km"));
    EXPECT_EQ(h.planner->routePath().size(), 2); // the route skips the RTL item
}

// One rule for what is drawn and measured: the planner's route, its distance and the flight
// screen's line skip items without a position (DO_CHANGE_SPEED, DO_JUMP) and items with a bad one.
TEST(MissionPlanner, ItemsWithoutAValidPositionAreNeitherDrawnNorCounted) {
    // The latitude goes in through the setter because the QGeoCoordinate constructor drops an
    // out-of-range pair and would leave an unset position instead of 91.
    Waypoint badLatitude = item(7, 16, 47.3, 8.5);
    badLatitude.position.setLatitude(91);
    // Of the eight items, home is dropped by the planner, the speed change and the jump store 0,0,
    // and the last has latitude 91, which leaves four to draw.
    const std::vector<Waypoint> mission{item(0, 16, 47.0, 8.5, 500, 0, 0, 0, 0, 0),
                                        item(1, 22, 47.05, 8.5, 30, 15),
                                        item(2, 16, 47.1, 8.5),
                                        item(3, 178, 0, 0, 0, 1, 22, -1),
                                        item(4, 16, 47.2, 8.5),
                                        item(5, 177, 0, 0, 0, 2, 1),
                                        item(6, 16, 47.2, 8.6),
                                        badLatitude};
    Harness h;
    h.planner->downloadMission();
    h.writer.updateWaypoints(mission, int(mission.size()));
    ASSERT_EQ(h.planner->waypointCount(), 7); // every item kept
    const QVariantList route = h.planner->routePath();
    QList<QGeoCoordinate> routePoints;
    for (const QVariant &v : route)
        routePoints << v.value<QGeoCoordinate>();
    const QList<QGeoCoordinate> positioned{QGeoCoordinate(47.05, 8.5), QGeoCoordinate(47.1, 8.5),
                                           QGeoCoordinate(47.2, 8.5), QGeoCoordinate(47.2, 8.6)};
    EXPECT_EQ(routePoints, positioned);
    const double legs = LocationUtil::calculateDistance({47.05, 8.5}, {47.1, 8.5}) +
                        LocationUtil::calculateDistance({47.1, 8.5}, {47.2, 8.5}) +
                        LocationUtil::calculateDistance({47.2, 8.5}, {47.2, 8.6});
    EXPECT_EQ(h.planner->totalDistanceText(), mission_geometry::distanceText(legs)); // not 14,968 km
    // Gets the mission with home still in front, while the planner has dropped it; both must end
    // up with the same four points.
    MissionPinModel flightScreen;
    flightScreen.setMission(mission);
    EXPECT_EQ(flightScreen.path(), positioned);
    // The bad item is named when the download completes; the list marks it.
    EXPECT_EQ(h.ui.messages("warning"),
              QStringList{AppTranslations::trParams(QStringLiteral("mission.download.bad_positions"),
                                                    {{QStringLiteral("items"), QStringLiteral("7")}})});
    // The toast's 7 is the one-based number; the same item sits at index 6. It is kept with its
    // bad latitude rather than dropped or corrected.
    EXPECT_TRUE(h.planner->waypoints().at(6).hasBadPosition());
    EXPECT_NEAR(h.planner->waypoints().at(6).position.latitude(), 91, 1e-9);
    // No on-map edit for an item that is not on the map.
    const int moves = h.camera ? h.camera->moves : 0;
    // Neither call may start an edit or move the camera. The harness's camera pointer is null
    // until the planner asks for one, hence the guarded reads.
    h.planner->focusWaypoint(4); // DO_JUMP
    h.planner->focusWaypoint(6); // latitude 91
    EXPECT_FALSE(h.planner->isEditingWaypoint());
    EXPECT_EQ(h.camera ? h.camera->moves : 0, moves);
}

// accept stays true, but the adapter checks refusal first and fails with a MissionTransferError,
// whose text is shown as it is instead of the general upload failure.
TEST(MissionPlanner, UploadRefusalIsShownWithItsReason) {
    Harness h;
    h.refusal = QStringLiteral("The vehicle refused the mission: no room (MAV_MISSION_NO_SPACE)");
    h.planner->addWaypoint(QGeoCoordinate(1, 1), 16);
    h.planner->uploadMission();
    h.settle();
    EXPECT_EQ(h.ui.messages("error"), QStringList{h.refusal});
    EXPECT_TRUE(h.planner->busyText().isEmpty());
}

TEST(MissionPlanner, SavedSetsSaveLoadAndDeleteKeepEveryValue) {
    Harness h;
    h.start();
    h.planner->addWaypoint(QGeoCoordinate(47.1, 8.1), 16); // a plain waypoint's yaw is NaN... unless set
    h.planner->addWaypoint(QGeoCoordinate(47.2, 8.2), 85);
    // The download replaces the two items added above with three that carry NaN, negative and
    // ordinary parameters, so the round trip covers each of these.
    h.planner->downloadMission();
    h.writer.updateWaypoints({item(0, 16, 47, 8, 500, 0, 0, 0, 0, 0), item(1, 16, 47.1, 8.1, 80, 5, 2, 0, kNaN),
                              item(2, 178, 47.2, 8.2, 0, 1, 22, -1, 0), item(3, 85, 47.3, 8.3, 40, 2, 0, kNaN, 45)},
                             4);
    ASSERT_EQ(h.planner->waypointCount(), 3);

    h.planner->saveWaypoints(QStringLiteral("Ridge"));
    h.settleDb();
    EXPECT_EQ(h.ui.messages("success").last(), Harness::tr("mission.waypoint.save.success"));
    h.planner->saveWaypoints(QStringLiteral("Ridge"));
    h.settleDb();
    EXPECT_EQ(h.ui.messages("error").last(), Harness::tr("mission.waypoint.save.name.exists"));

    QVariantList sets;
    QObject::connect(h.planner.get(), &MissionPlanningController::savedSetsLoaded, &h.ctx,
                     [&sets](const QVariantList &s) { sets = s; });
    h.planner->requestSavedSets();
    h.settleDb();
    ASSERT_EQ(sets.size(), 1);
    const SavedSetEntry entry = sets[0].value<SavedSetEntry>();
    EXPECT_EQ(entry.name, QStringLiteral("Ridge"));
    EXPECT_EQ(entry.count, 3);

    // A copy, so it keeps the plan as saved while the planner's own list changes.
    const std::vector<Waypoint> before = h.planner->waypoints().items();
    // Both the plan and the camera are moved away from the saved state, so the checks after
    // loading cannot pass on what was left over.
    h.planner->removeWaypoint(0);
    h.answer(true);
    h.camera->flyTo(QGeoCoordinate(0, 0), 12);
    h.planner->loadWaypoints(entry.id);
    h.settleDb();
    EXPECT_EQ(h.ui.messages("success").last(), Harness::tr("mission.waypoint.load.success"));
    ASSERT_EQ(h.planner->waypointCount(), 3);
    for (int i = 0; i < 3; ++i) {
        const Waypoint &a = before[static_cast<size_t>(i)];
        const Waypoint &b = h.planner->waypoints().at(i);
        EXPECT_EQ(b.seq, i);
        EXPECT_EQ(b.command, a.command);
        EXPECT_EQ(b.position, a.position);
        EXPECT_EQ(b.altitude, a.altitude);
        // NaN == NaN is false, so two NaN parameters are accepted as equal by the second half of
        // the condition.
        for (const auto &[x, y] :
             {std::pair{a.param1, b.param1}, {a.param2, b.param2}, {a.param3, b.param3}, {a.param4, b.param4}})
            EXPECT_TRUE(x == y || (std::isnan(x) && std::isnan(y))) << i << ": " << x << " vs " << y;
    }
    // The whole set is framed, not just its first item: in view, and as close as fits.
    EXPECT_TRUE(missionInView(*h.planner, *h.camera));
    EXPECT_NEAR(h.camera->center().longitude(), 8.2, 1e-9);
    EXPECT_GT(h.camera->zoom(), 11.0); // 0.2 degrees of latitude on 480 free pixels: 11.16

    h.planner->deleteSavedWaypoints(entry.id);
    h.settleDb();
    EXPECT_EQ(h.ui.messages("success").last(), Harness::tr("mission.waypoint.delete.success"));
    h.planner->requestSavedSets();
    h.settleDb();
    // sets held one entry before, so an empty list shows that the signal came again with the set
    // gone.
    EXPECT_TRUE(sets.isEmpty());
    h.planner->loadWaypoints(entry.id);
    h.settleDb();
    EXPECT_EQ(h.ui.messages("warning").last(), Harness::tr("mission.waypoint.load.empty"));
}

TEST(MissionPlanner, SaveRefusesWhatASetCannotKeep) {
    Harness h;
    h.planner->saveWaypoints(QStringLiteral("none"));
    EXPECT_EQ(h.ui.messages("error"), QStringList{Harness::tr("mission.waypoint.save.empty")});
    // A terrain-relative item cannot be stored above home: the database's refusal is shown.
    h.planner->downloadMission();
    h.writer.updateWaypoints({item(0, 16, 47, 8, 500, 0, 0, 0, 0, 0), item(1, 16, 47.1, 8.1, 80, 0, 0, 0, 0, 10)}, 2);
    h.planner->saveWaypoints(QStringLiteral("terrain"));
    h.settleDb();
    // The list still holds the refusal for the empty plan, so the database's error is the second.
    ASSERT_EQ(h.ui.messages("error").size(), 2);
    EXPECT_TRUE(h.ui.messages("error").last().startsWith(QStringLiteral("Save failed: ")))
        << h.ui.messages("error").last().toStdString();
}

TEST(MissionPlanner, LocationFirstFixCentresOnceAndRefusalWarns) {
    Harness h;
    h.start();
    // No fix has come yet after start(), so there is no position to move to and the call ends in
    // an error toast.
    h.planner->moveToCurrentPosition();
    EXPECT_EQ(h.ui.messages("error"), QStringList{Harness::tr("mission.location.invalid")});
    emit h.location->position(30, 120);
    EXPECT_EQ(h.camera->center(), QGeoCoordinate(30, 120));
    EXPECT_EQ(h.planner->zoom(), 16);
    // Only the first fix moves the camera. This one updates currentLocation to 31,121 while the
    // map stays at 30,120.
    emit h.location->position(31, 121);
    EXPECT_EQ(h.camera->center(), QGeoCoordinate(30, 120));
    EXPECT_EQ(h.planner->currentLocation(), QGeoCoordinate(31, 121));

    Harness denied;
    denied.permission = QStringLiteral("denied");
    denied.start();
    // Without permission the planner does not call openLocation, so the harness pointer stays
    // null.
    EXPECT_EQ(denied.location, nullptr);
    EXPECT_EQ(denied.ui.messages("warning"), QStringList{Harness::tr("mission.location.permission.message")});
    EXPECT_TRUE(denied.ui.messages("success").isEmpty());
}

// The route hands its page a planner created on the first visit and closed with the route: each
// visit starts with an empty plan.
TEST(MissionPlanner, RouteGivesEveryVisitANewPlanner) {
    // The harness supplies only the services here; the planner under test is the one the route
    // creates, not h.planner.
    Harness h;
    sv::ServiceRegistry &registry = sv::ServiceRegistry::instance();
    // Registered as unowned because the harness's unique_ptrs own both services.
    registry.putPermanentUnowned(h.telemetry.get());
    registry.putPermanentUnowned(h.database.get());
    sv::Router router(registry);
    router.setRoutes(AppPages::routes());
    ASSERT_TRUE(router.toNamed(QStringLiteral("/privacy"))); // the page below
    ASSERT_TRUE(router.toNamed(QStringLiteral("/mission_planning")));
    EXPECT_EQ(router.route(QStringLiteral("/mission_planning"))->page,
              QStringLiteral("qrc:/Skyvane/pages/mission/views/MissionPlanningView.qml"));
    // QPointer clears itself when its object is deleted, which is how the check after back() sees
    // that the planner is gone.
    QPointer<MissionPlanningController> first = registry.find<MissionPlanningController>();
    ASSERT_TRUE(first);
    EXPECT_EQ(router.controllerOf(router.stack().back().id), first.data());
    first->addWaypoint(QGeoCoordinate(1, 1), 16);
    ASSERT_TRUE(router.back());
    h.settle();
    EXPECT_FALSE(first);
    ASSERT_TRUE(router.toNamed(QStringLiteral("/mission_planning")));
    MissionPlanningController *second = registry.find<MissionPlanningController>();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->waypointCount(), 0);
    ASSERT_TRUE(router.back());
    h.settle();
    // The registry is a shared instance that outlives this test, so both entries are taken out
    // before the harness destroys the services.
    registry.remove<TelemetryService>();
    registry.remove<DatabaseService>();
}

} // namespace
