/*
 * Pins down the plain value types of parameters and mission items. Each test builds small values
 * by hand, calls one conversion, copy or text method and compares the whole result, so a field
 * that is lost or altered shows up as inequality. Most of the weight is on the altitude frame: it
 * takes part in equality, is read to find the home altitude, and is rewritten when a mission is
 * converted to heights above home. The rest covers which commands count as having a place and how
 * a command and its parameters are shown as text.
 */
#include "models/parameter.h"
#include "models/waypoint/waypoint.h"

#include <QStringList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(Parameter, CopyWithChangesOnlyTheDescriptionAndTheGivenBounds) {
    const Parameter p(QStringLiteral("ARSPD_USE"), 1, QStringLiteral("old"), 0, 1, 2);
    const Parameter d = p.copyWith(QStringLiteral("Use airspeed"));
    EXPECT_EQ(d, Parameter(QStringLiteral("ARSPD_USE"), 1, QStringLiteral("Use airspeed"), 0, 1, 2));
    EXPECT_EQ(p.copyWith(QStringLiteral("x"), -5.0), Parameter(QStringLiteral("ARSPD_USE"), 1, "x", -5, 1, 2));
    // An empty first bound keeps the 0, so the second can be given alone: 0 and 1 become 0 and 9.
    // The trailing 2 can't be set here and is carried over.
    EXPECT_EQ(p.copyWith(QStringLiteral("x"), std::nullopt, 9.0),
              Parameter(QStringLiteral("ARSPD_USE"), 1, "x", 0, 9, 2));
    EXPECT_EQ(p.description(), "old") << "the original is unchanged";
}

// Numbers are written without padding (100, 8.25), and the frame has no place in the text.
TEST(Waypoint, DebugText) {
    const Waypoint w{.seq = 2,
                     .position = QGeoCoordinate(47.5, 8.25),
                     .altitude = 100,
                     .command = 16,
                     .param1 = 0,
                     .param2 = 2.5,
                     .param3 = 0,
                     .param4 = -1,
                     .current = false,
                     .autocontinue = true};
    EXPECT_EQ(w.toString(),
              "Waypoint{seq: 2, position: (47.5, 8.25), altitude: 100, command: 16, param1: 0, param2: 2.5, "
              "param3: 0, param4: -1, current: false, autocontinue: true}");
}

TEST(Waypoint, FrameDefaultsToAboveHomeAndTakesPartInEquality) {
    Waypoint a{.seq = 1, .position = QGeoCoordinate(-35.36, 149.16), .altitude = 700, .command = 16};
    EXPECT_EQ(a.frame, Waypoint::kFrameRelativeAlt);
    // Starting from a copy leaves the frame as the single difference, so the inequality below can
    // come from nothing else.
    Waypoint b = a;
    b.frame = Waypoint::kFrameGlobal;
    EXPECT_NE(a, b) << "700 m above sea level is not 700 m above home";
}

TEST(Waypoint, ConversionToAboveHomeForStoredFormsWithoutAFrame) {
    // The position is the same for each item; only sequence, command, frame and altitude vary.
    auto item = [](int seq, int command, int frame, double altitude) {
        Waypoint w{.seq = seq, .position = QGeoCoordinate(-35.36, 149.16), .altitude = altitude, .command = command};
        w.frame = frame;
        return w;
    };
    // Home at 584 m above sea level, as ArduPilot reports it in item 0.
    const std::vector<Waypoint> mission = {item(0, 16, 0, 584), item(1, 16, 3, 120), item(2, 16, 0, 700),
                                           item(3, 178, 0, 0), item(4, 21, 6, 0)};
    // Item 0 gives the home altitude because its frame is 0, above sea level.
    ASSERT_EQ(missionHomeAltitude(mission), 584.0);
    const AboveHomeMission converted = toAboveHome(mission, missionHomeAltitude(mission));
    EXPECT_TRUE(converted.refusal.isEmpty());
    ASSERT_EQ(converted.items.size(), 5u);
    // Frame 0 heights lose the home altitude: 584 - 584 = 0 and 700 - 584 = 116. The 120 in frame
    // 3 is already above home and stays, and the landing in frame 6 changes its frame but not its
    // number.
    const double wantAltitude[] = {0, 120, 116, 0, 0};
    const int wantFrame[] = {3, 3, 3, 0, 3}; // the speed change (178) is no position: left alone
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(converted.items[i].altitude, wantAltitude[i]) << i;
        EXPECT_EQ(converted.items[i].frame, wantFrame[i]) << i;
    }

    // One item in frame 10 refuses the whole mission: item 0 could be converted, yet no partial
    // list comes back.
    const AboveHomeMission terrain = toAboveHome({item(0, 16, 0, 584), item(1, 16, 10, 60)}, 584.0);
    EXPECT_TRUE(terrain.items.empty());
    EXPECT_TRUE(terrain.refusal.contains(QStringLiteral("above terrain")));
    // With no home altitude there is nothing to subtract from 700, so the result is a refusal and
    // not a guess.
    const AboveHomeMission noHome = toAboveHome({item(1, 16, 0, 700)}, std::nullopt);
    EXPECT_TRUE(noHome.items.empty());
    EXPECT_TRUE(noHome.refusal.contains(QStringLiteral("home altitude is unknown")));
    // An item 0 in frame 3 says nothing about sea level, so the answer is empty and not 0.
    EXPECT_EQ(missionHomeAltitude({item(0, 16, 3, 0)}), std::nullopt);
}

// The one rule of what is drawn and measured, from the dialect's hasLocation and the coordinates.
TEST(Waypoint, PlaceTable) {
    // The command decides first: one without a location gives none even with good coordinates.
    // After that NaN, infinite or out-of-range numbers give bad, with the limit -90 itself still
    // valid.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char *name;
        int command;
        double lat, lon;
        Waypoint::Place place;
    } rows[] = {
        {"waypoint", 16, 47.1, 8.5, Waypoint::Place::valid},
        {"takeoff with a position", 22, 47.1, 8.5, Waypoint::Place::valid},
        {"on the equator", 16, 0, 8.5, Waypoint::Place::valid},
        {"DO_JUMP", 177, 0, 0, Waypoint::Place::none},
        {"DO_CHANGE_SPEED with numbers in x/y", 178, 47.1, 8.5, Waypoint::Place::none},
        {"unknown command", 0, 47.1, 8.5, Waypoint::Place::none},
        {"RTL where the planner put it", 20, 47.1, 8.5, Waypoint::Place::valid},
        {"NaN latitude", 16, nan, 8.5, Waypoint::Place::bad},
        {"latitude 91", 16, 91, 8.5, Waypoint::Place::bad},
        {"latitude -90", 16, -90, 8.5, Waypoint::Place::valid},
        {"longitude 180.5", 16, 47.1, 180.5, Waypoint::Place::bad},
        {"infinite longitude", 21, 47.1, -std::numeric_limits<double>::infinity(), Waypoint::Place::bad},
    };
    for (const Row &r : rows) {
        Waypoint w{.seq = 1, .command = r.command};
        // The setters keep the number as given. The two-argument constructor would drop an
        // out-of-range pair and leave NaN, so latitude 91 would not be tested as 91.
        w.position.setLatitude(r.lat);
        w.position.setLongitude(r.lon);
        EXPECT_EQ(w.place(), r.place) << r.name;
        EXPECT_EQ(w.isPlaced(), r.place == Waypoint::Place::valid) << r.name;
    }
}

TEST(Waypoint, CommandNameAndRawParametersFromTheDialect) {
    // Flattens each label and value map to one "label: value" string, so order, labels and values
    // are compared together.
    auto texts = [](const Waypoint &w) {
        QStringList out;
        for (const QVariant &p : w.rawParameters())
            out << p.toMap().value(QStringLiteral("label")).toString() + QStringLiteral(": ") +
                       p.toMap().value(QStringLiteral("value")).toString();
        return out;
    };
    // Slots the dialect doesn't label for this command fall back to their plain names, and those
    // not set here show as 0.
    const Waypoint jump{.seq = 5, .position = QGeoCoordinate(0, 0), .command = 177, .param1 = 2, .param2 = 1};
    EXPECT_EQ(jump.commandName(), QStringLiteral("DO_JUMP"));
    EXPECT_EQ(texts(jump), (QStringList{"Number: 2", "Repeat: 1", "param3: 0", "param4: 0"}));
    Waypoint takeoff{
        .seq = 1, .altitude = 30, .command = 22, .param1 = 15, .param4 = std::numeric_limits<double>::quiet_NaN()};
    EXPECT_EQ(takeoff.commandName(), QStringLiteral("NAV_TAKEOFF"));
    EXPECT_EQ(texts(takeoff), (QStringList{"Pitch: 15", "param2: 0", "Flags: 0", "Yaw: NaN"}));
    // A command the dialect doesn't know is named by its number, and its parameters stay readable
    // under their slot names.
    const Waypoint unknown{.command = 60000, .param1 = 1.25};
    EXPECT_EQ(unknown.commandName(), QStringLiteral("60000"));
    EXPECT_EQ(texts(unknown).first(), QStringLiteral("param1: 1.25"));
}

} // namespace
