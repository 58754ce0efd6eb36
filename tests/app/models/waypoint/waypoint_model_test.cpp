/*
 * Checks the typed waypoint kinds against the flat record they are converted from and to. The
 * factory picks a class from the command number, the adapter goes through it in both directions,
 * and each kind decides which of the four parameter slots it keeps. Typed waypoints are immutable
 * and shared, so a change means a copy that must keep the kind, the header and the other
 * parameters. Descriptions depend on the language set in the shared translations object, so the
 * last test sets it before each lookup it compares.
 */
#include "models/waypoint/waypoint_adapter.h"
#include "models/waypoint/waypoint_factory.h"
#include "models/waypoint/waypoint_types/waypoint_kinds.h"
#include "translations/app_translations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// In the fourth slot this means the yaw is left to the vehicle, which differs from a yaw of 0.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// NaN-aware equality for parameter slots.
bool sameParam(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// The header values are distinctive (sequence 7, current on, autocontinue off), so one lost in
// conversion doesn't pass for a default.
Waypoint flat(int command, double p1, double p2, double p3, double p4, int frame) {
    Waypoint w;
    w.seq = 7;
    w.position = QGeoCoordinate(-35.3632621, 149.1652374);
    w.altitude = 123.25;
    w.command = command;
    w.param1 = p1;
    w.param2 = p2;
    w.param3 = p3;
    w.param4 = p4;
    w.current = true;
    w.autocontinue = false;
    w.frame = frame;
    return w;
}

// The frame is given once because it is both the input and the expected output.
struct RoundTrip {
    int command;
    double in[4];
    int outCommand;
    double out[4];
    int frame;
};

// flat -> typed -> flat over every kind, two commands without a kind and the heading clamp.
TEST(WaypointModel, RoundTripTable) {
    // Slots a kind doesn't use are filled with nonzero numbers so that dropping them is visible:
    // the four 9s of command 20 come back as 0. The transition heading is held to 0..4, so 7.5
    // becomes 4 and -1 becomes 0. Commands without a kind become 16 with an open yaw, and their
    // own parameters are lost.
    const RoundTrip cases[] = {
        {16, {2, 3, 4, 5}, 16, {2, 3, 4, 5}, 3},        {16, {0, 0, 0, kNaN}, 16, {0, 0, 0, kNaN}, 0},
        {19, {30, 1, -60, 1}, 19, {30, 1, -60, 1}, 10}, {20, {9, 9, 9, 9}, 20, {0, 0, 0, 0}, 3},
        {21, {40, 2, 5, 90}, 21, {40, 2, 0, 90}, 3}, // param3 unused: back as 0
        {31, {1, 80, 7, 1}, 31, {1, 80, 0, 1}, 6},      {84, {5, 3, 6, 270}, 84, {0, 3, 0, 270}, 3},
        {84, {0, 7.5, 0, 10}, 84, {0, 4, 0, 10}, 3}, // transition heading clamped when sent
        {84, {0, -1, 0, 10}, 84, {0, 0, 0, 10}, 3},     {85, {2, 9, 45, 180}, 85, {2, 0, 45, 180}, 11},
        {22, {15, 1, 2, 3}, 16, {0, 0, 0, kNaN}, 3},   // takeoff: no kind
        {178, {1, 18, -1, 0}, 16, {0, 0, 0, kNaN}, 0}, // change speed: no kind, frame kept
    };
    for (const RoundTrip &c : cases) {
        // The second parameter is in the trace because command 84 has several rows that differ
        // there.
        SCOPED_TRACE(testing::Message() << "command " << c.command << " p2 " << c.in[1]);
        const Waypoint in = flat(c.command, c.in[0], c.in[1], c.in[2], c.in[3], c.frame);
        const WaypointPtr typed = WaypointAdapter::fromLegacyWaypoint(in);
        const Waypoint out = WaypointAdapter::toLegacyWaypoint(*typed);
        EXPECT_EQ(out.command, c.outCommand);
        const double got[4] = {out.param1, out.param2, out.param3, out.param4};
        // Compared through sameParam, since NaN is unequal to itself and a plain equality check
        // would fail on an open yaw.
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(sameParam(got[i], c.out[i])) << "param" << i + 1 << " = " << got[i];
        // The header must survive even where the command doesn't: a takeoff (22) turned into 16
        // still has altitude 123.25.
        EXPECT_EQ(out.seq, in.seq);
        EXPECT_EQ(out.position, in.position);
        EXPECT_EQ(out.altitude, in.altitude);
        EXPECT_EQ(out.current, in.current);
        EXPECT_EQ(out.autocontinue, in.autocontinue);
        EXPECT_EQ(out.frame, c.frame) << "the altitude reference travels with the item";
    }
}

TEST(WaypointModel, FactoryPicksTheKindByCommandAlone) {
    // One header serves every call, so the class can depend on nothing but the command.
    const WaypointHeader h{.seq = 1, .position = QGeoCoordinate(1, 2), .altitude = 50};
    EXPECT_NE(dynamic_cast<const NormalWaypoint *>(WaypointFactory::createWaypoint(16, h).get()), nullptr);
    EXPECT_NE(dynamic_cast<const LoiterTimeWaypoint *>(WaypointFactory::createWaypoint(19, h).get()), nullptr);
    EXPECT_NE(dynamic_cast<const RTLWaypoint *>(WaypointFactory::createWaypoint(20, h).get()), nullptr);
    EXPECT_NE(dynamic_cast<const LandWaypoint *>(WaypointFactory::createWaypoint(21, h).get()), nullptr);
    EXPECT_NE(dynamic_cast<const LoiterToAltWaypoint *>(WaypointFactory::createWaypoint(31, h).get()), nullptr);
    EXPECT_NE(dynamic_cast<const VTOLTakeoffWaypoint *>(WaypointFactory::createWaypoint(84, h).get()), nullptr);
    EXPECT_NE(dynamic_cast<const VTOLLandWaypoint *>(WaypointFactory::createWaypoint(85, h).get()), nullptr);

    // Command 16 without parameters: the factory's own 0 reaches the yaw, not the constructor's NaN.
    const auto normal = std::dynamic_pointer_cast<const NormalWaypoint>(WaypointFactory::createWaypoint(16, h));
    EXPECT_EQ(normal->yawAngle(), 0.0);
    // The constructor alone leaves the yaw to the vehicle.
    EXPECT_TRUE(std::isnan(NormalWaypoint(h).yawAngle()));

    // The given 1, 2, 3, 4 are dropped, as they mean something else to a takeoff. The fallback has
    // an open yaw, unlike command 16 asked for directly, which gets 0.
    const WaypointPtr unknown = WaypointFactory::createWaypoint(22, h, 1, 2, 3, 4);
    EXPECT_EQ(unknown->command(), 16);
    EXPECT_EQ(unknown->getParam1(), 0.0);
    EXPECT_TRUE(std::isnan(unknown->getParam4()));
}

TEST(WaypointModel, CopiesReplaceOneFieldAndKeepTheRest) {
    const WaypointHeader h{.seq = 4,
                           .position = QGeoCoordinate(10, 20),
                           .altitude = 80,
                           .current = true,
                           .autocontinue = false,
                           .frame = 0};
    const auto takeoff = std::make_shared<const VTOLTakeoffWaypoint>(h, 7.5, 30);
    // The limit is applied when the parameter is read for sending, so 7.5 is stored and 4 goes
    // out.
    EXPECT_EQ(takeoff->getParam2(), 4.0);
    // The copy must start from the stored heading; built from the sent parameter it would turn 7.5
    // into 4.
    const auto turned = takeoff->copyWithYawAngle(45);
    EXPECT_EQ(turned->transitionHeading(), 7.5) << "stored unclamped";
    EXPECT_EQ(turned->yawAngle(), 45);
    EXPECT_NE(turned.get(), takeoff.get());
    EXPECT_EQ(takeoff->yawAngle(), 30) << "the original is unchanged";

    const auto land = std::make_shared<const VTOLLandWaypoint>(h, 1, 60, 90);
    // The altitude copy comes back as the general pointer type, so the cast below is what proves
    // the kind was kept.
    const WaypointPtr higher = land->copyWithAltitude(150);
    EXPECT_NE(dynamic_cast<const VTOLLandWaypoint *>(higher.get()), nullptr) << "same kind";
    EXPECT_EQ(higher->altitude(), 150);
    // One copy changes a header value, the other a value of this kind; both must carry over
    // everything checked here. Altitude is left out because it differs: 150 in one, 80 in the
    // other.
    for (const WaypointPtr &w : {higher, WaypointPtr(land->copyWithApproachAltitude(75))}) {
        EXPECT_EQ(w->seq(), 4);
        EXPECT_EQ(w->position(), QGeoCoordinate(10, 20));
        EXPECT_TRUE(w->current());
        EXPECT_FALSE(w->autocontinue());
        EXPECT_EQ(w->frame(), 0);
        EXPECT_EQ(w->getParam1(), 1);
    }
    // The approach altitude travels in the third slot, apart from the waypoint's own altitude.
    EXPECT_EQ(land->copyWithApproachAltitude(75)->getParam3(), 75);

    const auto rtl = std::make_shared<const RTLWaypoint>(h);
    const WaypointPtr rtl2 = rtl->copyWithAltitude(33);
    EXPECT_EQ(rtl2->altitude(), 33);
    for (double p : {rtl2->getParam1(), rtl2->getParam2(), rtl2->getParam3(), rtl2->getParam4()})
        EXPECT_EQ(p, 0.0);

    const auto loiter = std::make_shared<const LoiterToAltWaypoint>(h, 1, 90);
    EXPECT_EQ(loiter->xtrackLocation(), 0) << "default exit from the centre";
    EXPECT_EQ(loiter->copyWithXtrackLocation(1)->getParam4(), 1);
    // The sign of the radius is kept, not reduced to a magnitude.
    EXPECT_EQ(loiter->copyWithRadius(-50)->getParam2(), -50);
}

TEST(WaypointModel, FlatCopyWithKeepsWhatItIsNotGiven) {
    const Waypoint w = flat(21, 40, 2, 0, 90, 0);
    const Waypoint moved = w.copyWith(3);
    EXPECT_EQ(moved.seq, 3);
    EXPECT_EQ(moved.position, w.position);
    EXPECT_EQ(moved.command, 21);
    EXPECT_EQ(moved.param1, 40);
    EXPECT_EQ(moved.param4, 90);
    EXPECT_EQ(moved.frame, 0);
    // An empty first argument keeps sequence 7 even when the later ones are given.
    EXPECT_EQ(w.copyWith(std::nullopt, QGeoCoordinate(1, 1), false, true).seq, 7);
}

TEST(WaypointModel, DescriptionsFollowTheLanguageAndDebugText) {
    const WaypointHeader h{.seq = 1, .position = QGeoCoordinate(47.5, 8.25), .altitude = 120};
    auto &tr = AppTranslations::instance();
    // The translations object is shared by the whole process, so the language is set here and not
    // assumed.
    tr.setLocaleName(QStringLiteral("en_US"));
    const WaypointPtr land = WaypointFactory::createWaypoint(21, h);
    EXPECT_EQ(land->getDescription(), "Landing waypoint, aircraft will perform landing at this point");
    // The same object is asked again after the switch: the text is looked up at each call, not
    // stored when the waypoint is made.
    tr.setLocaleName(QStringLiteral("zh_CN"));
    EXPECT_EQ(land->getDescription(), QStringLiteral("降落航点，飞行器将在该点执行降落"));
    EXPECT_EQ(WaypointFactory::createWaypoint(85, h)->getDescription(),
              QStringLiteral("垂直降落航点，可指定航向角和过渡时间"));
    // The shared object outlives this test, so it is left in English.
    tr.setLocaleName(QStringLiteral("en_US"));
    EXPECT_EQ(land->toString(), "BaseWaypoint{seq: 1, lat: 47.5, lon: 8.25, alt: 120.0, cmd: 21}");
}

} // namespace
