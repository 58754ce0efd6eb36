#include "models/parameter.h"
#include "models/waypoint/waypoint.h"

#include <gtest/gtest.h>

namespace {

TEST(Parameter, CopyWithChangesOnlyTheDescriptionAndTheGivenBounds) {
    const Parameter p(QStringLiteral("ARSPD_USE"), 1, QStringLiteral("old"), 0, 1, 2);
    const Parameter d = p.copyWith(QStringLiteral("Use airspeed"));
    EXPECT_EQ(d, Parameter(QStringLiteral("ARSPD_USE"), 1, QStringLiteral("Use airspeed"), 0, 1, 2));
    EXPECT_EQ(p.copyWith(QStringLiteral("x"), -5.0), Parameter(QStringLiteral("ARSPD_USE"), 1, "x", -5, 1, 2));
    EXPECT_EQ(p.copyWith(QStringLiteral("x"), std::nullopt, 9.0),
              Parameter(QStringLiteral("ARSPD_USE"), 1, "x", 0, 9, 2));
    EXPECT_EQ(p.description(), "old") << "the original is unchanged";
}

TEST(Waypoint, DebugText) {
    const Waypoint w{.seq = 2, .position = QGeoCoordinate(47.5, 8.25), .altitude = 100, .command = 16,
                     .param1 = 0, .param2 = 2.5, .param3 = 0, .param4 = -1, .current = false, .autocontinue = true};
    EXPECT_EQ(w.toString(),
              "Waypoint{seq: 2, position: (47.5, 8.25), altitude: 100, command: 16, param1: 0, param2: 2.5, "
              "param3: 0, param4: -1, current: false, autocontinue: true}");
}

TEST(Waypoint, FrameDefaultsToAboveHomeAndTakesPartInEquality) {
    Waypoint a{.seq = 1, .position = QGeoCoordinate(-35.36, 149.16), .altitude = 700, .command = 16};
    EXPECT_EQ(a.frame, Waypoint::kFrameRelativeAlt);
    Waypoint b = a;
    b.frame = Waypoint::kFrameGlobal;
    EXPECT_NE(a, b) << "700 m above sea level is not 700 m above home";
}

} // namespace
