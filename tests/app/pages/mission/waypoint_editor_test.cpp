/*
 * Drives the waypoint editor and its settings rows the way the mission page would, but without any
 * interface. The editor tests open an item, switch its kind or apply row values through the
 * current controller, then end with a save or a back and read the outcome from the future that
 * opening returned. The row tests skip the editor: they look up a row by command and label, and
 * feed stored numbers or typed text straight into the functions that turn them into slider states,
 * parsed values or a marked option.
 */
#include "support/qt_printers.h"
#include "models/waypoint/waypoint_factory.h"
#include "models/waypoint/waypoint_types/waypoint_kinds.h"
#include "pages/mission/controllers/waypoint_edit_controllers.h"
#include "pages/mission/controllers/waypoint_settings.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// NaN compares unequal even to itself, so the tests pass it in as a stored value and check the
// text or option that comes out, never the NaN.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Session {
    WaypointEditor editor;
    // An empty optional means the user went back; a filled one carries the saved item.
    QFuture<std::optional<WaypointPtr>> result;
    explicit Session(WaypointPtr w) { result = editor.openEditor(std::move(w)); }
    // Looks the controller up on each call because changeKind may put another one in its place, so
    // don't keep the reference across a change of kind.
    BaseWaypointEditController &c() { return *editor.controller(); }
};

WaypointHeader header() {
    return WaypointHeader{.seq = 4,
                          .position = QGeoCoordinate(39.9042, 116.4074),
                          .altitude = 80,
                          .current = false,
                          .autocontinue = true};
}

TEST(WaypointEditor, KindChainEditAndSave) {
    // The 5 gives the first parameter a non-zero start, so the later check for 0 can only pass if
    // changing kind really drops it.
    const WaypointPtr start = WaypointFactory::createWaypoint(16, header(), 5);
    Session s(start);
    EXPECT_NE(dynamic_cast<NormalWaypointController *>(s.editor.controller()), nullptr);
    s.editor.changeKind(21);
    EXPECT_NE(dynamic_cast<LandWaypointController *>(s.editor.controller()), nullptr);
    s.editor.changeKind(19);
    auto *loiter = dynamic_cast<LoiterTimeWaypointController *>(s.editor.controller());
    ASSERT_NE(loiter, nullptr);
    EXPECT_EQ(loiter->waypoint()->getParam1(), 0); // parameters start over
    loiter->updateLoiterTime(45);
    // Tapping the kind already shown creates nothing.
    BaseWaypointEditController *before = s.editor.controller();
    s.editor.changeKind(19);
    EXPECT_EQ(s.editor.controller(), before);
    s.c().saveWaypoint();
    EXPECT_FALSE(s.editor.isOpen());
    // QFuture::result() blocks until a result arrives, so this must be a fatal check: otherwise an
    // unfinished future would hang the test instead of failing it.
    ASSERT_TRUE(s.result.isFinished());
    ASSERT_TRUE(s.result.result().has_value());
    const auto saved = std::dynamic_pointer_cast<const LoiterTimeWaypoint>(*s.result.result());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->loiterTime(), 45);
    // Sequence, position and altitude come from header() and must survive both changes of kind,
    // unlike the parameters.
    EXPECT_EQ(saved->seq(), 4);
    EXPECT_EQ(saved->position(), QGeoCoordinate(39.9042, 116.4074));
    EXPECT_EQ(saved->altitude(), 80);
    EXPECT_EQ(saved->radius(), 0);
    QCoreApplication::processEvents(); // replaced controllers go
}

TEST(WaypointEditor, SaveUnchangedReturnsTheSameItemAndBackReturnsNone) {
    const WaypointPtr start = WaypointFactory::createWaypoint(20, header());
    Session s(start);
    EXPECT_TRUE(s.c().settingsRows().isEmpty()); // RTL: nothing to edit
    s.c().saveWaypoint();
    // Compares pointers, not contents: saving without an edit must hand back the very item that
    // was opened.
    EXPECT_EQ(s.result.result().value(), start);

    Session back(start);
    back.editor.back();
    ASSERT_TRUE(back.result.isFinished());
    EXPECT_FALSE(back.result.result().has_value());
}

TEST(WaypointEditor, RowsCallTheKindsOperations) {
    Session s(WaypointFactory::createWaypoint(84, header(), 0, 3, 0, kNaN));
    const QVariantList rows = s.c().settingsRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(s.c().selectedOption(1), 3);
    EXPECT_EQ(s.c().sliderState(2).text, QStringLiteral("0.0 °")); // NaN yaw shows its substitute
    // The first argument is the row's index, as the checks below show: 0 is altitude, 1 transition
    // heading, 2 yaw.
    s.c().apply(1, 4);
    s.c().apply(2, 90);
    s.c().apply(0, 150.5);
    // Nothing has been saved yet, so the edited item is read from the controller rather than from
    // the future.
    const auto item = std::dynamic_pointer_cast<const VTOLTakeoffWaypoint>(s.c().waypoint());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->transitionHeading(), 4);
    EXPECT_EQ(item->yawAngle(), 90);
    EXPECT_EQ(item->altitude(), 150.5);
    s.editor.back();
}

SettingsRow rowOf(int command, const char *label) {
    for (const SettingsRow &r : WaypointSettings::rowsFor(command))
        if (r.label == QLatin1String(label))
            return r;
    // Records the miss without stopping, so the caller goes on with a default row and the
    // remaining cases still run.
    ADD_FAILURE() << label;
    return {};
}

// (row, stored value) -> (shown text, minus enabled, plus enabled, after minus, after plus).
TEST(WaypointSettingsRows, SliderRowShowsLimitsAndSteps) {
    // The stored value is first brought into range and the steps count from what is shown: yaw 400
    // under command 21 shows 359, giving 358 and 360. The steps themselves are not clamped, so
    // only the enabled flags mark the limit; a radius of 999.5 still allows plus and yields
    // 1000.5. What NaN shows depends on the row: 359 for yaw under command 21, 0 under 85.
    struct Case {
        int command;
        const char *label;
        double stored;
        const char *text;
        bool minus, plus;
        double afterMinus, afterPlus;
    } cases[] = {
        {16, "mission.waypoint.altitude", 120, "120.0 m", true, true, 119.5, 120.5},
        {16, "mission.waypoint.altitude", 0, "0.0 m", false, true, -0.5, 0.5}, // 0 shows 0
        {16, "mission.waypoint.altitude", 20000, "20000.0 m", true, false, 19999.5, 20000.5},
        {16, "mission.waypoint.altitude", kNaN, "20000.0 m", true, false, 19999.5, 20000.5},
        {19, "mission.waypoint.loiter_radius", 0, "10.0 m", false, true, 9, 11},
        {19, "mission.waypoint.loiter_radius", 999.5, "999.5 m", true, true, 998.5, 1000.5},
        {19, "mission.waypoint.loiter_radius", 1000.5, "1000.0 m", true, false, 999, 1001},
        {21, "mission.waypoint.yaw_angle", 400, "359.0 °", true, false, 358, 360},
        {21, "mission.waypoint.yaw_angle", kNaN, "359.0 °", true, false, 358, 360},
        {85, "mission.waypoint.approach_altitude", kNaN, "30.0 m", true, true, 29, 31},
        {85, "mission.waypoint.yaw_angle", kNaN, "0.0 °", false, true, -1, 1},
        {16, "mission.waypoint.pass_radius", -150, "-100.0 m", false, true, -101, -99},
        {16, "mission.waypoint.hold_time", 0, "0.0 s", false, true, -1, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.label) + " " + std::to_string(c.stored));
        const SliderState s = WaypointSettings::sliderState(rowOf(c.command, c.label), c.stored);
        EXPECT_EQ(s.text, QString::fromUtf8(c.text));
        EXPECT_EQ(s.minusEnabled, c.minus);
        EXPECT_EQ(s.plusEnabled, c.plus);
        // Exact comparison works because the expected steps are whole numbers or halves, which a
        // double holds without rounding.
        EXPECT_EQ(s.afterMinus, c.afterMinus);
        EXPECT_EQ(s.afterPlus, c.afterPlus);
    }
}

// Unlike the slider, typed text outside the range is refused rather than pulled to the limit: a
// radius of 1500 gives no value, while 500 passes. Yaw accepts 359 but not 360, and a lone minus
// sign, as when typing has just begun, gives none either.
TEST(WaypointSettingsRows, TypedEntryParser) {
    struct Case {
        int command;
        const char *label;
        const char *text;
        std::optional<double> applied;
    } cases[] = {
        {19, "mission.waypoint.loiter_radius", "1500", std::nullopt},
        {19, "mission.waypoint.loiter_radius", "500", 500.0},
        {19, "mission.waypoint.loiter_radius", "9.9", std::nullopt},
        {16, "mission.waypoint.altitude", "1", 1.0},
        {16, "mission.waypoint.altitude", "12", 12.0},
        {16, "mission.waypoint.altitude", "120", 120.0},
        {16, "mission.waypoint.altitude", "", std::nullopt},
        {16, "mission.waypoint.altitude", "abc", std::nullopt},
        {16, "mission.waypoint.altitude", "12a", std::nullopt},
        {16, "mission.waypoint.altitude", "nan", std::nullopt},
        {16, "mission.waypoint.altitude", "inf", std::nullopt},
        {16, "mission.waypoint.pass_radius", "-", std::nullopt},
        {16, "mission.waypoint.pass_radius", "-50", -50.0},
        {16, "mission.waypoint.pass_radius", "-150", std::nullopt},
        {21, "mission.waypoint.yaw_angle", "359", 359.0},
        {21, "mission.waypoint.yaw_angle", "360", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WaypointSettings::parseTyped(rowOf(c.command, c.label), QString::fromUtf8(c.text)), c.applied)
            << c.label << " '" << c.text << "'";
}

TEST(WaypointSettingsRows, ChoiceRowMarksTheTruncatedValue) {
    const SettingsRow heading = rowOf(19, "mission.waypoint.heading_required");
    // 0.7 is cut to 0, where rounding would have marked option 1.
    EXPECT_EQ(WaypointSettings::selectedOption(heading, 0.7), 0);
    EXPECT_EQ(WaypointSettings::selectedOption(heading, 1), 1);
    EXPECT_EQ(WaypointSettings::selectedOption(heading, 2), std::nullopt);
    // Converting NaN to an integer is undefined in C++, so it has to be caught before the value is
    // truncated.
    EXPECT_EQ(WaypointSettings::selectedOption(heading, kNaN), std::nullopt);
}

} // namespace
