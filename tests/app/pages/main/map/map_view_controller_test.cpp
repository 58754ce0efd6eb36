#include "app/pages/main/main_page_harness.h"

#include "support/log_capture.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace maintest;

namespace {

const QGeoCoordinate kStart(39.9042, 116.4074);

TEST(MapViewControllerTest, StartsAtBeijingWithCameraAndNoFix) {
    Harness h;
    MapState &s = h.mapState();
    ASSERT_TRUE(h.camera);
    EXPECT_EQ(s.mapController(), &h.camera->controllerObject);
    EXPECT_EQ(s.center(), kStart);
    EXPECT_EQ(s.zoom(), 16);
    EXPECT_EQ(s.homePosition(), kStart);
    EXPECT_FALSE(s.initialPositionSet());
    EXPECT_FALSE(s.followAircraft());

    // The map is drawn; the device never gets a fix: home and camera stay, the error is logged.
    testsupport::LogCapture log;
    h.map().onMapReady();
    ASSERT_TRUE(h.location);
    h.location->fail(QStringLiteral("position error 1"));
    EXPECT_TRUE(log.records.contains(QStringLiteral("position error 1")));
    EXPECT_EQ(s.homePosition(), kStart);
    EXPECT_TRUE(h.camera->moves.isEmpty());
    EXPECT_FALSE(s.initialPositionSet());
    EXPECT_TRUE(h.ui.toasts.empty());

    // A rebuilt map calls ready again: still one location subscription.
    h.map().onMapReady();
    EXPECT_EQ(h.locationOpens, 1);
}

TEST(MapViewControllerTest, CameraCreationFailureIsShownNotSpun) {
    Harness h(false);
    h.cameraError = QStringLiteral("no GL");
    h.startController();
    EXPECT_EQ(h.mapState().mapController(), nullptr);
    EXPECT_TRUE(h.map().initError().contains(QStringLiteral("no GL")));
    ASSERT_EQ(h.ui.toasts.size(), 1);
    EXPECT_EQ(h.ui.toasts[0].kind, QStringLiteral("error"));
    EXPECT_TRUE(h.ui.toasts[0].message.contains(QStringLiteral("no GL")));
    // Without a camera the controls do nothing rather than fail.
    h.map().locate();
    h.map().onMapReady();
    EXPECT_EQ(h.mapState().homePosition(), kStart);
}

TEST(MapViewControllerTest, DeviceFixesMoveHomeAndCentreOnce) {
    Harness h;
    h.map().onMapReady();
    MapState &s = h.mapState();
    h.location->fix(22.5, 113.9);
    EXPECT_EQ(s.homePosition(), QGeoCoordinate(22.5, 113.9));
    EXPECT_EQ(s.center(), QGeoCoordinate(22.5, 113.9));
    EXPECT_EQ(s.zoom(), 15);
    EXPECT_TRUE(s.initialPositionSet());
    EXPECT_EQ(h.camera->moves, QStringList{QStringLiteral("fly 22.5,113.9 z15")});

    // Later fixes move only the home marker.
    h.location->fix(22.6, 113.8);
    EXPECT_EQ(s.homePosition(), QGeoCoordinate(22.6, 113.8));
    EXPECT_EQ(h.camera->moves.size(), 1);

    // Set home from the aircraft, then the device moves: home returns to the device, no toast.
    h.link(QStringLiteral("mavlink"));
    h.position(22.7, 113.7);
    h.satellites(10);
    h.map().setHomeToAircraft();
    EXPECT_EQ(s.homePosition(), QGeoCoordinate(22.7, 113.7));
    h.ui.toasts.clear();
    h.location->fix(22.61, 113.81);
    EXPECT_EQ(s.homePosition(), QGeoCoordinate(22.61, 113.81));
    EXPECT_TRUE(h.ui.toasts.empty());
}

// Without follow, the first valid position of each link brings the aircraft into view once; the
// user's panning afterwards is left alone, and the device's own fix no longer moves the map.
TEST(MapViewControllerTest, FirstValidPositionOfALinkShowsTheAircraftOnce) {
    Harness h;
    h.map().onMapReady();
    FakeCamera &cam = *h.camera;
    ASSERT_FALSE(h.mapState().followAircraft());
    h.link(QStringLiteral("mavlink"));
    h.satellites(10); // a fix, but no position yet: the record's 0,0 is not shown
    h.satellites(2);
    h.position(22.50, 113.90); // no fix any more
    EXPECT_TRUE(cam.moves.isEmpty());
    h.satellites(10); // the fix makes the held position valid
    EXPECT_EQ(cam.moves, QStringList{QStringLiteral("jump 22.5,113.9 z16")});
    cam.place(MapCamera::Cause::drag, QGeoCoordinate(30, 100), 16);
    h.position(22.51, 113.90);
    h.location->fix(40.0, 116.0);
    EXPECT_EQ(cam.moves.size(), 1) << "the user's panning wins";

    // A new link: once more, at its first valid position.
    h.connection.setIsConnected(false);
    h.connection.setIsConnected(true);
    h.satellites(10);
    h.position(22.60, 113.90);
    EXPECT_EQ(cam.moves.last(), QStringLiteral("jump 22.6,113.9 z16"));
    EXPECT_EQ(cam.moves.size(), 2);
}

// The home the vehicle reports (HOME_POSITION) is the map's home marker and, when nothing placed
// the map yet, its first centre; a record without a home (0, 0 after a lost link) leaves it.
TEST(MapViewControllerTest, VehicleHomeBecomesTheMapsHome) {
    Harness h;
    h.map().onMapReady();
    MapState &s = h.mapState();
    h.link(QStringLiteral("mavlink"));
    h.writer.setHomePosition(QGeoCoordinate(22.5428, 113.9589));
    EXPECT_EQ(s.homePosition(), QGeoCoordinate(22.5428, 113.9589));
    EXPECT_TRUE(s.initialPositionSet());
    EXPECT_EQ(h.camera->moves, QStringList{QStringLiteral("fly 22.5428,113.9589 z15")});

    // The vehicle moves its home: the marker follows, the camera stays.
    h.writer.setHomePosition(QGeoCoordinate(22.55, 113.96));
    EXPECT_EQ(s.homePosition(), QGeoCoordinate(22.55, 113.96));
    EXPECT_EQ(h.camera->moves.size(), 1);

    h.writer.clear();
    EXPECT_EQ(s.homePosition(), QGeoCoordinate(22.55, 113.96));
}

// Follow: each valid position moves the camera at the recorded zoom; only a scroll-wheel zoom is
// recorded; an invalid position leaves the camera.
TEST(MapViewControllerTest, FollowTable) {
    Harness h;
    h.map().onMapReady();
    h.link(QStringLiteral("mavlink"));
    h.satellites(10);
    MapState &s = h.mapState();
    FakeCamera &cam = *h.camera;

    h.map().toggleFollowAircraft(true);
    ASSERT_TRUE(s.followAircraft());

    struct Step {
        const char *what;
        std::function<void()> act;
        QString lastMove; // empty: the camera did not move on this step
        double recordedZoom;
    };
    const std::vector<Step> steps = {
        {"first position", [&] { h.position(22.50, 113.90); }, "jump 22.5,113.9 z16", 16},
        {"wheel zoom is recorded", [&] { cam.place(MapCamera::Cause::scrollWheel, QGeoCoordinate(22.5, 113.9), 12); },
         "", 12},
        {"and reused", [&] { h.position(22.51, 113.90); }, "jump 22.51,113.9 z12", 12},
        {"pinch is not recorded", [&] { cam.place(MapCamera::Cause::pinch, QGeoCoordinate(22.5, 113.9), 14); }, "", 12},
        {"double tap neither", [&] { cam.place(MapCamera::Cause::doubleTap, QGeoCoordinate(22.5, 113.9), 15); }, "",
         12},
        {"next position returns to the recorded zoom", [&] { h.position(22.52, 113.90); }, "jump 22.52,113.9 z12", 12},
        {"invalid position does not move",
         [&] {
             h.satellites(3);
             h.position(22.53, 113.90);
         },
         "", 12},
        {"valid again",
         [&] {
             h.satellites(8);
             h.position(22.54, 113.90);
         },
         "jump 22.54,113.9 z12", 12},
        {"follow off",
         [&] {
             h.map().toggleFollowAircraft(true);
             h.position(22.55, 113.90);
         },
         "", 12},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        const qsizetype before = cam.moves.size();
        step.act();
        if (step.lastMove.isEmpty()) {
            EXPECT_EQ(cam.moves.size(), before);
        } else {
            ASSERT_EQ(cam.moves.size(), before + 1);
            EXPECT_EQ(cam.moves.last(), step.lastMove);
        }
        EXPECT_EQ(s.zoom(), step.recordedZoom);
    }
    EXPECT_EQ(s.center(), QGeoCoordinate(22.5, 113.9)) << "centre recorded with the wheel zoom only";
}

TEST(MapViewControllerTest, FollowNeedsAValidPositionAndLocateStopsIt) {
    Harness h;
    h.map().toggleFollowAircraft(false);
    EXPECT_FALSE(h.mapState().followAircraft());
    ASSERT_EQ(h.ui.toasts.size(), 1);
    EXPECT_EQ(h.ui.toasts[0].kind, QStringLiteral("warning"));
    EXPECT_EQ(h.ui.toasts[0].message, QStringLiteral("Waiting for aircraft position"));

    h.map().toggleFollowAircraft(true);
    h.mapState().setZoom(11);
    h.map().locate();
    EXPECT_FALSE(h.mapState().followAircraft());
    EXPECT_EQ(h.mapState().zoom(), 15);
    EXPECT_EQ(h.camera->moves.last(), QStringLiteral("fly 39.9042,116.4074 z15"));
}

// Set home needs a valid position and 7 satellites or more; it moves the map's home only.
TEST(MapViewControllerTest, SetHomeTable) {
    struct Row {
        int satellites;
        bool expectSet;
    };
    for (const Row &row : {Row{6, false}, Row{7, true}}) {
        SCOPED_TRACE(row.satellites);
        Harness h;
        h.link(QStringLiteral("mavlink"));
        h.position(22.7, 113.7);
        h.satellites(row.satellites);
        const QGeoCoordinate recordHome = h.data().homePosition();
        EXPECT_EQ(h.map().canSetHome(), row.expectSet);
        h.map().setHomeToAircraft();
        EXPECT_EQ(h.data().homePosition(), recordHome) << "the record's home is never touched";
        EXPECT_TRUE(h.sent.messageIds.empty()) << "nothing goes to the vehicle";
        if (row.expectSet) {
            EXPECT_EQ(h.mapState().homePosition(), QGeoCoordinate(22.7, 113.7));
            EXPECT_EQ(h.camera->moves.last(), QStringLiteral("fly 22.7,113.7 z15"));
            ASSERT_EQ(h.ui.toasts.size(), 1);
            EXPECT_EQ(h.ui.toasts[0].kind, QStringLiteral("success"));
            EXPECT_EQ(h.ui.toasts[0].message, QStringLiteral("Home position has been set successfully"));
        } else {
            EXPECT_EQ(h.mapState().homePosition(), kStart);
            // Only the link's first valid position brought the aircraft into view.
            EXPECT_EQ(h.camera->moves, QStringList{QStringLiteral("jump 22.7,113.7 z16")});
            EXPECT_TRUE(h.ui.toasts.empty());
        }
    }
}

// Long press: armed with 6 satellites or more flies the aircraft; the success toast only once
// the command went to a link.
TEST(MapViewControllerTest, LongPressGuardTable) {
    struct Row {
        const char *name;
        const char *protocol; // nullptr: no adapter
        bool connected;
        bool armed;
        int satellites;
        const char *toastKind;
        const char *toastText;
        int repositions;
    };
    const std::vector<Row> rows = {
        {"disarmed", "mavlink", true, false, 12, "warning",
         "Make sure that the unlocked state has been positioned in the state", 0},
        {"armed with 5 satellites", "mavlink", true, true, 5, "warning",
         "Make sure that the unlocked state has been positioned in the state", 0},
        {"armed with 6 satellites", "mavlink", true, true, 6, "success", "Waypoint mission uploaded successfully", 1},
        {"no link", "mavlink", false, true, 6, "error", "No vehicle link: nothing was sent", 0},
        {"no adapter", nullptr, true, true, 6, "error", "No vehicle link: nothing was sent", 0},
        {"CRSF", "crsf", true, true, 6, "error", "This link's protocol cannot fly the aircraft to a point", 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Harness h;
        if (row.protocol)
            h.telemetry.setAdapter(QString::fromLatin1(row.protocol));
        h.connection.setIsConnected(row.connected);
        h.writer.setArmed(row.armed);
        h.satellites(row.satellites);
        h.map().onMapLongPress(QGeoCoordinate(22.6, 113.95));
        Harness::settle();
        ASSERT_EQ(h.ui.toasts.size(), 1);
        EXPECT_EQ(h.ui.toasts[0].kind, QLatin1String(row.toastKind));
        EXPECT_EQ(h.ui.toasts[0].message, QString::fromUtf8(row.toastText));
        EXPECT_EQ(h.sent.commandCount(kCmdDoReposition), row.repositions);
    }
}

TEST(MapViewControllerTest, AircraftMarkerFollowsTheValidFlag) {
    Harness h;
    h.link(QStringLiteral("mavlink"));
    EXPECT_FALSE(h.map().aircraftVisible());
    h.satellites(4);
    EXPECT_TRUE(h.map().aircraftVisible());
    h.satellites(3);
    EXPECT_FALSE(h.map().aircraftVisible());

    struct Style {
        const char *stored;
        int style;
    };
    for (const Style &s : {Style{"style1", 0}, Style{"style2", 1}, Style{"style3", 2}, Style{"fancy", 2}}) {
        h.app->updateAircraftIcon(QString::fromLatin1(s.stored));
        EXPECT_EQ(h.map().aircraftIconStyle(), s.style) << s.stored;
    }
    struct Width {
        const char *stored;
        double width;
    };
    for (const Width &w : {Width{"thick", 5}, Width{"medium", 3}, Width{"thin", 1.5}, Width{"huge", 3}}) {
        h.app->updateTrackLineWidth(QString::fromLatin1(w.stored));
        EXPECT_EQ(h.map().trackLineWidth(), w.width) << w.stored;
    }
}

Waypoint item(int seq, double lat, double lon, bool current = false, int command = 16) {
    Waypoint w;
    w.seq = seq;
    w.command = command;
    w.position = QGeoCoordinate(lat, lon);
    w.current = current;
    return w;
}

// The mission is drawn only in AUTO, from the items after the home item.
TEST(MapViewControllerTest, MissionLayerTable) {
    struct Row {
        const char *name;
        std::vector<Waypoint> mission;
        const char *mode;
        bool visible;
        int pins;
        bool line;
    };
    const std::vector<Row> rows = {
        {"home item only", {item(0, 22.5, 113.9)}, "AUTO", true, 0, false},
        {"two items",
         {item(0, 22.5, 113.9), item(1, 22.51, 113.9), item(2, 22.51, 113.91, true)},
         "auto",
         true,
         2,
         true},
        {"one item", {item(0, 22.5, 113.9), item(1, 22.51, 113.9)}, "Auto", true, 1, false},
        {"not in AUTO", {item(0, 22.5, 113.9), item(1, 22.51, 113.9), item(2, 22.51, 113.91)}, "FBWA", false, 2, false},
        {"no mission", {}, "AUTO", false, 0, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Harness h;
        int changes = 0;
        QObject::connect(&h.map(), &MapViewController::missionVisibleChanged, &h.context, [&] { ++changes; });
        h.writer.updateWaypoints(row.mission, int(row.mission.size()));
        h.writer.setFlightMode(QString::fromLatin1(row.mode));
        EXPECT_GT(changes, 0);
        EXPECT_EQ(h.map().missionVisible(), row.visible);
        EXPECT_EQ(h.map().missionPins()->rowCount(), row.pins);
        EXPECT_EQ(h.map().missionLineVisible(), row.line);
        for (int i = 0; i < h.map().missionPins()->rowCount(); ++i)
            EXPECT_GT(h.map().missionPins()->pins()[size_t(i)].seq, 0);
    }

    Harness h;
    h.writer.updateWaypoints({item(0, 22.5, 113.9), item(1, 22.51, 113.9), item(2, 22.52, 113.91, true)}, 3);
    MissionPinModel &pins = *h.map().missionPins();
    EXPECT_EQ(pins.path(), (QList<QGeoCoordinate>{QGeoCoordinate(22.51, 113.9), QGeoCoordinate(22.52, 113.91)}));
    const QModelIndex second = pins.index(1);
    EXPECT_EQ(pins.data(second, MissionPinModel::SeqRole).toInt(), 2);
    EXPECT_TRUE(pins.data(second, MissionPinModel::CurrentRole).toBool());
    EXPECT_FALSE(pins.data(pins.index(0), MissionPinModel::CurrentRole).toBool());
}

// Items without a position (DO_CHANGE_SPEED, DO_JUMP) and items with a bad one get no pin and no
// leg: the line runs between the positioned items.
TEST(MapViewControllerTest, MissionLineSkipsItemsWithoutAValidPosition) {
    Harness h;
    Waypoint badLatitude = item(7, 22.53, 113.9);
    badLatitude.position.setLatitude(91);
    h.writer.updateWaypoints({item(0, 22.5, 113.9), item(1, 22.505, 113.9, false, 22), item(2, 22.51, 113.9),
                              item(3, 0, 0, false, 178), item(4, 22.52, 113.91), item(5, 0, 0, false, 177),
                              item(6, 22.53, 113.92), badLatitude},
                             8);
    h.writer.setFlightMode(QStringLiteral("AUTO"));
    MissionPinModel &pins = *h.map().missionPins();
    EXPECT_EQ(pins.path(), (QList<QGeoCoordinate>{QGeoCoordinate(22.505, 113.9), QGeoCoordinate(22.51, 113.9),
                                                  QGeoCoordinate(22.52, 113.91), QGeoCoordinate(22.53, 113.92)}));
    ASSERT_EQ(pins.rowCount(), 4);
    EXPECT_EQ(pins.data(pins.index(2), MissionPinModel::SeqRole).toInt(), 4); // pins keep the item numbers
    EXPECT_TRUE(h.map().missionLineVisible());
}

} // namespace
