/*
 * Checks how telemetry and display choices become status bar items, and what the bar's dialogs
 * send or store. The bar tests write through a harness's telemetry writer and app settings, then
 * read the bar's items, fixed elements or dialogs straight away; commands and toasts are read from
 * the harness's records. Order and visibility go through a StatusItemManager over an in-memory
 * store that can be told to fail, because its update counter may move only after successful
 * writes. A link has to be installed before a flight dialog opens, since the dialog keeps the
 * protocol name it was opened with.
 */
#include "app/pages/main/main_page_harness.h"

#include "models/flight_mode.h"
#include "theme/app_theme.h"
#include "utils/number_format_util.h"

#include "support/qt_printers.h"
#include "support/telemetry_writes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace maintest;

namespace {

// MAVLink command ids, by which the harness counts the commands that were sent.
constexpr int kCmdDoSetMode = 176;
constexpr int kCmdArmDisarm = 400;

// Expected colours are read from the light theme instead of being written out, so these tests hold
// only while the bar takes its colours from that same theme.
const AppTheme &theme() { return AppTheme::lightTheme(); }

// Lists the ids in the order shown and leaves hidden items out, which the test of Save relies on.
QStringList itemIds(StatusBarController &bar) { return bar.items()->ids(); }

QString itemValue(StatusBarController &bar, const QString &id) {
    for (const StatusItemData &item : bar.items()->items())
        if (item.id == id)
            return item.value;
    // A text no item produces, so a missing item fails the comparison with a readable message
    // instead of passing for an empty value.
    return QStringLiteral("<absent>");
}

// Null when the id is not shown, so it is meant for ids a test knows to be in the bar. Fetch the
// item again after each write instead of keeping the pointer, because a write may replace the
// items.
const StatusItemData *item(StatusBarController &bar, const QString &id) {
    for (const StatusItemData &i : bar.items()->items())
        if (i.id == id)
            return &i;
    return nullptr;
}

// Rounding works on the exact binary value, not on the decimal text in the source. Only true ties
// go away from zero; the usual ties-to-even rule would give 0.12 for 0.125 and 2 for 2.5.
TEST(NumberFormatTest, RoundsHalvesAwayFromZeroOnTheStoredValue) {
    struct Row {
        double value;
        int decimals;
        const char *expected;
    };
    // 9.95 and 0.05 both look like ties at one decimal, but the first is stored slightly below and
    // rounds down to 9.9, the second slightly above and rounds up to 0.1. Values that are not
    // finite become "--", and large ones are written out without an exponent.
    const Row rows[] = {
        {0.125, 2, "0.13"}, // exactly a half
        {-0.125, 2, "-0.13"},    {2.5, 0, "3"},
        {-2.5, 0, "-3"},         {0.5, 0, "1"},
        {9.95, 1, "9.9"},                          // stored as 9.9499999...
        {2.675, 2, "2.67"},                        // stored just below
        {1.005, 2, "1.00"},      {0.05, 1, "0.1"}, // stored just above
        {9.999, 2, "10.00"},                       // carry into a new digit
        {99.5, 0, "100"},        {11.100000000000001, 1, "11.1"},
        {0, 1, "0.0"},           {-0.04, 1, "0.0"}, // no "-0.0"
        {12345.678, 0, "12346"}, {1e20, 1, "100000000000000000000.0"},
        {5e-324, 2, "0.00"},     {std::nan(""), 1, "--"},
        {INFINITY, 1, "--"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(NumberFormatUtil::fixed(row.value, row.decimals), QString::fromLatin1(row.expected))
            << row.value << " @" << row.decimals;
}

TEST(StatusItemManagerTest, OrderMergeAndVisibility) {
    struct Row {
        QStringList stored;
        QStringList expectedHead;
    };
    const QStringList defaults = StatusItemManager::defaultOrder();
    ASSERT_EQ(defaults.size(), 15);
    // Unknown ids and repeats are dropped, and whatever the stored list lacks is appended. The
    // list roll, speed, foo thus yields roll, speed and then the 13 remaining defaults, so each
    // row still ends up with 15 items.
    const Row rows[] = {
        {{}, defaults},
        {{"roll", "speed", "foo"}, {"roll", "speed"}},
        {{"speed", "speed", "altitude"}, {"speed", "altitude"}},
    };
    for (const Row &row : rows) {
        MemoryStatusItemStore store;
        // For the first row the key stays absent, which is the state of a store never written to.
        if (!row.stored.isEmpty())
            store.lists.insert(QStringLiteral("status_items_order"), row.stored);
        StatusItemManager manager(&store);
        const QStringList order = manager.getItemOrder();
        ASSERT_EQ(order.size(), 15) << row.stored.join(',').toStdString();
        EXPECT_EQ(order.mid(0, row.expectedHead.size()), row.expectedHead);
        QStringList rest = defaults;
        for (const QString &id : row.expectedHead)
            rest.removeAll(id);
        EXPECT_EQ(order.mid(row.expectedHead.size()), rest) << "the others follow in default order";
    }

    MemoryStatusItemStore store;
    // Visibility is one flag per item, under a key that ends in the item's id. An item without a
    // flag counts as visible, so this single entry hides speed and nothing else.
    store.flags.insert(QStringLiteral("status_items_visibility_speed"), false);
    StatusItemManager manager(&store);
    const auto visibility = manager.getItemVisibility();
    ASSERT_EQ(visibility.size(), 15);
    for (const auto &entry : visibility)
        EXPECT_EQ(entry.second, entry.first != QLatin1String("speed")) << entry.first.toStdString();
}

TEST(StatusItemManagerTest, WritesAnswerAndTheCounter) {
    MemoryStatusItemStore store;
    StatusItemManager manager(&store);
    EXPECT_EQ(manager.updateTrigger(), 0);

    store.failWrites = true;
    EXPECT_FALSE(manager.saveItemOrder({"roll"}));
    EXPECT_FALSE(manager.resetToDefault());
    EXPECT_EQ(manager.updateTrigger(), 0) << "a false write leaves the counter";

    store.failWrites = false;
    // Starts the count afresh, so that the attempts made while writes were failing cannot add to
    // it.
    store.writes = 0;
    EXPECT_TRUE(manager.resetToDefault());
    // One write for the order list plus one visibility flag for each of the 15 items. The counter
    // still moves by only one for the whole reset.
    EXPECT_EQ(store.writes, 16);
    EXPECT_EQ(manager.updateTrigger(), 1);
    EXPECT_EQ(store.lists.value(QStringLiteral("status_items_order")), StatusItemManager::defaultOrder());
    EXPECT_EQ(store.flags.size(), 15);
    for (bool v : store.flags)
        EXPECT_TRUE(v);
}

TEST(StatusBarTest, ThresholdColours) {
    struct Row {
        double value;
        StatusThresholds thresholds;
        QColor expected;
    };
    const QColor good = theme().primary, warning = theme().secondary, bad = theme().error;
    // Battery, satellites and signal get better upwards, current gets better downwards. The limits
    // belong to the better side: 11.2 V still warns and 11.19 is bad, 10.0 A is still good and
    // 20.0 still warns. NaN fails every ordered comparison, so it has to end as bad in both
    // directions.
    const Row rows[] = {
        {12.0, StatusBarController::kBattery, good},
        {11.2, StatusBarController::kBattery, warning},
        {11.19, StatusBarController::kBattery, bad},
        {10.0, StatusBarController::kCurrent, good},
        {10.1, StatusBarController::kCurrent, warning},
        {20.0, StatusBarController::kCurrent, warning},
        {20.1, StatusBarController::kCurrent, bad},
        {10, StatusBarController::kSatellites, good},
        {6, StatusBarController::kSatellites, warning},
        {5, StatusBarController::kSatellites, bad},
        {80, StatusBarController::kSignal, good},
        {60, StatusBarController::kSignal, warning},
        {59, StatusBarController::kSignal, bad},
        {std::nan(""), StatusBarController::kBattery, bad},
        {std::nan(""), StatusBarController::kCurrent, bad},
    };
    for (const Row &row : rows)
        EXPECT_EQ(StatusBarController::statusColor(row.value, row.thresholds), row.expected) << row.value;
}

// The items as the bar builds them from the record and the display choices.
TEST(StatusBarTest, ItemValuesFormatsAndColours) {
    Harness h;
    StatusBarController &bar = *h.controller->statusBar();
    EXPECT_EQ(itemIds(bar), StatusItemManager::defaultOrder());

    struct Pack {
        double volts;
        const char *cell;
        QColor cellColor;
    };
    // The cell count has to be set first, as the cell item is the pack voltage divided by it: 15.2
    // / 4 = 3.80 and 14.0 / 4 = 3.50.
    h.app->updateBatteryCells(4);
    for (const Pack &p : {Pack{15.2, "3.80", theme().primary}, Pack{14.0, "3.50", theme().secondary}}) {
        h.writer.updateBatteryVoltage(p.volts);
        EXPECT_EQ(itemValue(bar, "battery_cell"), QString::fromLatin1(p.cell));
        EXPECT_EQ(item(bar, "battery_cell")->valueColor, p.cellColor);
    }
    h.writer.updateBatteryVoltage(12.0);
    EXPECT_EQ(itemValue(bar, "battery_voltage"), QStringLiteral("12.0"));
    // The pack item is judged by the whole voltage, so 12.0 is good here although it comes to only
    // 3.00 per cell.
    EXPECT_EQ(item(bar, "battery_voltage")->iconColor, theme().primary);
    EXPECT_FALSE(item(bar, "speed")->valueColor.isValid()) << "plain items use the style's colour";

    struct Climb {
        double rate;
        const char *text;
    };
    // A value without a minus sign gets a leading space, so the text keeps its width when the sign
    // changes. -0.04 rounds to zero and then counts as unsigned.
    for (const Climb &c : {Climb{0, " 0.0"}, Climb{1.5, " 1.5"}, Climb{-2, "-2.0"}, Climb{-0.04, " 0.0"}}) {
        h.writer.setVerticalSpeed(c.rate);
        EXPECT_EQ(itemValue(bar, "vertical_speed"), QString::fromLatin1(c.text)) << c.rate;
    }

    h.writer.setAirSpeed(12.34);
    h.writer.updateGroundSpeed(20.0);
    // The choice decides which of the two speeds is shown and switches the icon with it, so both
    // fields are filled beforehand with different values.
    h.app->updateUseGroundSpeed(false);
    EXPECT_EQ(itemValue(bar, "speed"), QStringLiteral("12.3"));
    EXPECT_EQ(item(bar, "speed")->icon, QStringLiteral("air"));
    h.app->updateUseGroundSpeed(true);
    EXPECT_EQ(item(bar, "speed")->icon, QStringLiteral("speed"));

    EXPECT_EQ(itemValue(bar, "distance"), QStringLiteral("0.00"));
    h.writer.setSatelliteCount(10);
    h.writer.updatePosition(QGeoCoordinate(0, 0));
    EXPECT_EQ(itemValue(bar, "total_distance"), QStringLiteral("0.00")) << "one point";
    // 12,345 m north along the meridian at the equator.
    h.writer.updatePosition(QGeoCoordinate(0.111646, 0));
    // Shown in kilometres: 12,345 m becomes 12.3 with one decimal, while the zero distance above
    // had two. Both distances agree because the track is a single straight leg from its first
    // point.
    EXPECT_EQ(itemValue(bar, "distance"), QStringLiteral("12.3"));
    EXPECT_EQ(itemValue(bar, "total_distance"), QStringLiteral("12.3"));
}

// The bar redraws only the items whose fields moved: after every write of a record field, under
// each choice of speed and altitude, its items equal a fresh build of all of them.
TEST(StatusBarTest, ItemsFollowEveryFieldTheyShow) {
    Harness h;
    StatusBarController &bar = *h.controller->statusBar();
    h.app->updateBatteryCells(4);
    h.writer.setSatelliteCount(10);
    // Only ever grows, so no write is handed the same number as the one before it, and a field the
    // bar fails to follow shows up as a difference.
    int step = 0;
    for (const bool ground : {true, false}) {
        for (const bool relative : {true, false}) {
            h.app->updateUseGroundSpeed(ground);
            h.app->updateUseRelativeAltitude(relative);
            for (const testsupport::TelemetryWrite &w : testsupport::kTelemetryWrites) {
                w.write(h.writer, ++step);
                // The left side is the list kept up to date piece by piece, the right side a
                // complete rebuild. An item missing from the update rules for a field stays stale
                // on the left only. ASSERT stops at the first mismatch, because a stale item would
                // make later writes fail as well.
                ASSERT_TRUE(bar.items()->items() == bar.generateStatusItems())
                    << "write #" << (&w - testsupport::kTelemetryWrites) << ", ground " << ground << ", relative "
                    << relative;
            }
            // Positions get their own step after the table of writes. The step has grown since the
            // last round, so each point lies further north and lengthens the track.
            h.writer.updatePosition(QGeoCoordinate(step * 0.001, 0));
            ASSERT_TRUE(bar.items()->items() == bar.generateStatusItems()) << "a new track point";
        }
    }
    EXPECT_EQ(bar.items()->items().size(), 15u);
}

TEST(StatusBarTest, FixedElementsAndModeTable) {
    Harness h;
    StatusBarController &bar = *h.controller->statusBar();
    EXPECT_EQ(bar.flightMode(), QStringLiteral("UNKNOWN"));
    EXPECT_FALSE(bar.armed());

    int rcSignals = 0, gpsSignals = 0;
    QObject::connect(&bar, &StatusBarController::rcChanged, &h.context, [&] { ++rcSignals; });
    QObject::connect(&bar, &StatusBarController::gpsChanged, &h.context, [&] { ++gpsSignals; });
    // With RSSI switched off the RC element shows the link quality instead. The connections are
    // already made, so this switch counts as the first of the three RC signals; the values 59 and
    // 60 give the other two.
    h.app->updateUseRssi(false);
    h.writer.updateLinkQuality(59);
    EXPECT_EQ(bar.rcValue(), 59);
    // 59 and 60 lie on either side of the signal's lower limit, so one step changes the colour
    // from error to warning.
    EXPECT_EQ(bar.rcColor(), theme().error);
    h.writer.updateLinkQuality(60);
    EXPECT_EQ(bar.rcColor(), theme().secondary);
    h.writer.setSatelliteCount(11);
    EXPECT_EQ(gpsSignals, 1) << "the satellites notify the GPS element only";
    EXPECT_EQ(rcSignals, 3);

    h.writer.setArmed(true);
    EXPECT_EQ(bar.armColor(), QColor::fromRgba(0xFF4CAF50));

    struct Mode {
        const char *name;
        const char *icon;
        QColor color;
    };
    // QLAND and LAND differ in both icon and colour, so a lookup that merely searches the name for
    // LAND would get one of them wrong.
    for (const Mode &m :
         {Mode{"Auto", "auto_mode", QColor::fromRgba(0xFF7B1FA2)},
          Mode{"Loiter", "location_searching", theme().primary}, Mode{"RTL", "home", theme().secondary},
          Mode{"QLAND", "flight_takeoff", theme().primary}, Mode{"Alt Hold", "height", QColor::fromRgba(0xFF00796B)},
          Mode{"LAND", "flight_land", theme().error}}) {
        h.writer.setFlightMode(QString::fromLatin1(m.name));
        EXPECT_EQ(bar.modeIcon(), QString::fromLatin1(m.icon)) << m.name;
        EXPECT_EQ(bar.modeColor(), m.color) << m.name;
    }
}

// Each limit belongs to the wider layout: 599 keeps the inset of 12 and 600 already has 16. Three
// items still fit one row, and an empty bar takes none.
TEST(StatusBarTest, LayoutBreakpoints) {
    EXPECT_EQ(StatusBarController::sideInset(599), 12);
    EXPECT_EQ(StatusBarController::sideInset(600), 16);
    EXPECT_EQ(StatusBarController::endGap(799), 12);
    EXPECT_EQ(StatusBarController::endGap(800), 22);
    EXPECT_EQ(StatusBarController::verticalRows(4), 2);
    EXPECT_EQ(StatusBarController::verticalRows(3), 1);
    EXPECT_EQ(StatusBarController::verticalRows(0), 0);
}

// Mode and arming are carried out only when the protocol name given at opening
// is MAVLink.
TEST(FlightDialogsTest, ProtocolGate) {
    struct Row {
        const char *adapter;  // installed when the dialog opens (empty: none yet)
        const char *reported; // the name the service reports
        bool allowed;
    };
    // The name is compared without regard to case, and an empty name, as before any detection,
    // counts as not MAVLink.
    for (const Row &row : {Row{"mavlink", "mavlink", true}, Row{"mavlink", "MAVLink", true}, Row{"crsf", "crsf", false},
                           Row{"msp", "msp", false}, Row{"", "", false}}) {
        SCOPED_TRACE(row.reported);
        EXPECT_EQ(FlightDialogs::isMavlink(QString::fromLatin1(row.reported)), row.allowed);
    }

    for (const char *protocol : {"mavlink", "crsf", "msp", ""}) {
        SCOPED_TRACE(protocol);
        Harness h;
        StatusBarController &bar = *h.controller->statusBar();
        FlightDialogs &dialogs = *bar.dialogs();
        // For the empty name no link is installed at all, which covers a dialog opened before
        // anything has connected.
        if (*protocol)
            h.link(QString::fromLatin1(protocol));
        const bool mavlink = QString::fromLatin1(protocol) == QLatin1String("mavlink");

        bar.showModeSelector();
        EXPECT_EQ(dialogs.kind(), FlightDialogs::ModeSelector) << "opens on every link";
        // The mode selector opens on any link and refuses only here, at the choice. It closes
        // either way; without MAVLink an error toast takes the place of the command.
        dialogs.chooseMode(QStringLiteral("RTL"));
        EXPECT_EQ(dialogs.kind(), FlightDialogs::None);
        EXPECT_EQ(h.sent.commandCount(kCmdDoSetMode), mavlink ? 1 : 0);
        EXPECT_EQ(h.ui.kinds(), mavlink ? QStringList() : QStringList{"error"});

        bar.showArmDialog();
        // Unlike the mode selector, the arm dialog is refused on opening, with a notice at the top
        // instead of a toast.
        EXPECT_EQ(dialogs.kind(), mavlink ? FlightDialogs::ArmDialog : FlightDialogs::None);
        EXPECT_EQ(dialogs.noticeKey().isEmpty(), mavlink);
        if (!mavlink) {
            h.clock.clock.advance(FlightDialogs::kNoticeMs);
            EXPECT_TRUE(dialogs.noticeKey().isEmpty()) << "the top notice goes after 2 s";
        }
        // Called even where no dialog opened: a confirmation without an arm dialog must send
        // nothing.
        dialogs.confirmArm();
        EXPECT_EQ(h.sent.commandCount(kCmdArmDisarm), mavlink ? 1 : 0);
    }

    // Opened before detection, the selector keeps the empty name even when
    // MAVLink arrives.
    Harness h;
    FlightDialogs &dialogs = *h.controller->statusBar()->dialogs();
    h.controller->statusBar()->showModeSelector();
    h.link(QStringLiteral("mavlink"));
    dialogs.chooseMode(QStringLiteral("RTL"));
    EXPECT_EQ(h.sent.commandCount(kCmdDoSetMode), 0);
    EXPECT_EQ(h.ui.kinds(), QStringList{"error"});
}

TEST(FlightDialogsTest, ArmDialogSendsTheUnforcedOpposite) {
    for (bool armed : {false, true}) {
        Harness h;
        h.link(QStringLiteral("mavlink"));
        h.writer.setArmed(armed);
        StatusBarController &bar = *h.controller->statusBar();
        bar.showArmDialog();
        EXPECT_EQ(bar.dialogs()->titleKey(),
                  armed ? QStringLiteral("dialog.disarm_confirm") : QStringLiteral("dialog.arm_confirm"));
        // The vehicle changes state while the dialog is open. Had the dialog followed it,
        // confirming would send the reverse of what its title asked.
        h.writer.setArmed(!armed);
        EXPECT_EQ(bar.dialogs()->armed(), armed) << "keeps the state it opened with";
        bar.dialogs()->confirmArm();
        ASSERT_EQ(h.sent.commandCount(kCmdArmDisarm), 1);
        // The pair holds the command's first two parameters. The first is 1 to arm and 0 to
        // disarm, so a dialog opened on an armed vehicle sends 0.
        EXPECT_EQ(h.sent.params.back(), std::make_pair(armed ? 0.0f : 1.0f, 0.0f)) << "param2 0: not forced";
    }
}

TEST(FlightDialogsTest, ModeTilesFollowTheModeTable) {
    Harness h;
    h.writer.setFlightMode(QStringLiteral("Loiter"));
    StatusBarController &bar = *h.controller->statusBar();
    bar.showModeSelector();
    const QVariantList groups = bar.dialogs()->modeGroups();
    ASSERT_EQ(groups.size(), 4);
    // Collects distinct numbers, so that comparing its size with the 24 tiles reveals a mode
    // listed twice.
    std::set<int> offered;
    QStringList selected;
    int tiles = 0;
    for (const FlightDialogs::ModeSection &section : FlightDialogs::modeSections())
        for (const FlightDialogs::ModeRow &row : section.modes) {
            const QString name = FlightMode::getMavlinkModeName(row.number);
            EXPECT_NE(name, QStringLiteral("UNKNOWN")) << row.number;
            // A tile is chosen by its name, so a name that led back to another number would
            // request a different mode than the one tapped.
            EXPECT_EQ(FlightMode::getModeNumber(name), row.number) << "the name leads back to its number";
            EXPECT_EQ(FlightDialogs::modeIcon(name), QString::fromLatin1(row.icon));
            offered.insert(row.number);
        }
    for (const QVariant &g : groups)
        for (const QVariant &t : g.value<ModeGroup>().tiles) {
            ++tiles;
            if (t.value<ModeTile>().selected)
                selected << t.value<ModeTile>().name;
        }
    EXPECT_EQ(tiles, 24);
    EXPECT_EQ(offered.size(), 24u);
    // Modes that must have no tile. Adding one to the table changes this check and both counts of
    // 24.
    for (int hidden : {9, 16, 26, 27})
        EXPECT_EQ(offered.count(hidden), 0u) << hidden;
    EXPECT_EQ(selected, QStringList{"Loiter"});
    EXPECT_EQ(FlightDialogs::modeIcon(QStringLiteral("Manual")), QStringLiteral("sports_motorsports"));
    // The name contains Loiter as well, yet the landing icon has to win.
    EXPECT_EQ(FlightDialogs::modeIcon(QStringLiteral("Loiter to QLand")), QStringLiteral("flight_land"));

    bar.dialogs()->close();
    // The selector is opened again under a mode that matches no tile. Nothing may be marked then,
    // neither a default nor the Loiter tile from before.
    h.writer.setFlightMode(QStringLiteral("UNKNOWN"));
    bar.showModeSelector();
    for (const QVariant &g : bar.dialogs()->modeGroups())
        for (const QVariant &t : g.value<ModeGroup>().tiles)
            EXPECT_FALSE(t.value<ModeTile>().selected) << "no tile bears UNKNOWN";
}

TEST(FlightDialogsTest, DisplaySelectors) {
    Harness h;
    StatusBarController &bar = *h.controller->statusBar();
    FlightDialogs &dialogs = *bar.dialogs();

    bar.tapItem(QStringLiteral("battery_cell"));
    ASSERT_EQ(dialogs.kind(), FlightDialogs::CellsSelector);
    QStringList titles, subtitles, marked;
    for (const QVariant &o : dialogs.options()) {
        const auto option = o.value<SelectorOption>();
        titles << option.title;
        subtitles << option.subtitle;
        if (option.selected)
            marked << option.title;
    }
    EXPECT_EQ(titles, (QStringList{"2S", "3S", "4S", "5S", "6S", "8S"}));
    // Each subtitle is the cell count times the nominal 3.7 V: 2 * 3.7 = 7.4 and 8 * 3.7 = 29.6.
    EXPECT_EQ(subtitles, (QStringList{"7.4V", "11.1V", "14.8V", "18.5V", "22.2V", "29.6V"}));
    EXPECT_EQ(marked, QStringList{"4S"});
    // The argument is the row, not the number of cells. Row 5 is the sixth entry, 8S, because the
    // list skips 7S.
    dialogs.chooseOption(5);
    EXPECT_EQ(h.app->batteryCells(), 8);
    EXPECT_EQ(dialogs.kind(), FlightDialogs::None);

    h.writer.setRelativeAltitude(12.36);
    bar.tapItem(QStringLiteral("altitude"));
    ASSERT_EQ(dialogs.kind(), FlightDialogs::AltitudeSelector);
    // Row 0 is the relative altitude and shows its live value with one decimal, 12.36 as 12.4. Row
    // 1 switches to the other altitude, which also changes the item's icon.
    EXPECT_EQ(dialogs.options().at(0).value<SelectorOption>().subtitle, QStringLiteral("12.4 m"));
    dialogs.chooseOption(1);
    EXPECT_FALSE(h.app->useRelativeAltitude());
    EXPECT_EQ(item(bar, "altitude")->icon, QStringLiteral("terrain"));

    bar.tapItem(QStringLiteral("speed"));
    ASSERT_EQ(dialogs.kind(), FlightDialogs::SpeedSelector);
    EXPECT_EQ(dialogs.options().at(0).value<SelectorOption>().subtitle, QStringLiteral("0.0 km/h"));
    dialogs.close();
    EXPECT_TRUE(h.app->useGroundSpeed()) << "a dialog closed without a choice changes nothing";

    bar.tapItem(QStringLiteral("heading"));
    EXPECT_EQ(dialogs.kind(), FlightDialogs::None) << "not tappable";

    h.writer.updateRssi(70);
    bar.showRcSignalSelector();
    // Row 0 stands for RSSI and row 1 for the link quality, so choosing row 1 turns useRssi off.
    EXPECT_EQ(dialogs.options().at(0).value<SelectorOption>().subtitle, QStringLiteral("70%"));
    dialogs.chooseOption(1);
    EXPECT_FALSE(h.app->useRssi());
}

TEST(StatusItemSortTest, ReorderIndexRule) {
    struct Row {
        int from, to;
        QStringList head;
    };
    const QStringList d = StatusItemManager::defaultOrder();
    // The target is an insertion point counted before the row is taken out. Moving 0 to 3 puts the
    // item in front of the old row 3, so it ends at index 2; moving 4 to 0 needs no such shift.
    const Row rows[] = {
        {0, 3, {d[1], d[2], d[0], d[3]}},
        {4, 0, {d[4], d[0], d[1], d[2], d[3], d[5]}},
        {2, 2, {d[0], d[1], d[2], d[3]}},
    };
    for (const Row &row : rows) {
        MemoryStatusItemStore store;
        StatusItemManager manager(&store);
        StatusItemSortController dialog(manager);
        EXPECT_FALSE(dialog.canSave());
        dialog.reorder(row.from, row.to);
        EXPECT_EQ(dialog.ids().mid(0, row.head.size()), row.head) << row.from << "," << row.to;
        // Holds for the move from 2 to 2 as well: any reorder call enables Save, even if the order
        // comes out the same.
        EXPECT_TRUE(dialog.canSave());
    }
}

TEST(StatusItemSortTest, SaveCancelAndReset) {
    Harness h;
    StatusBarController &bar = *h.controller->statusBar();

    // Save with three rows off: twelve items in the new order.
    bar.showSortDialog();
    StatusItemSortController *dialog = bar.sortDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->reorder(14, 0); // roll first
    // These are rows of the new order, after roll has moved to the top, so the three items right
    // behind roll are hidden.
    for (int row : {1, 2, 3})
        dialog->setVisible(row, false);
    // Worked out before save(), because a successful save closes the dialog and its pointer must
    // not be used afterwards. remove(1, 3) takes out three ids starting at index 1, matching the
    // rows switched off.
    const QStringList expected = [&] {
        QStringList ids = dialog->ids();
        ids.remove(1, 3);
        return ids;
    }();
    dialog->save();
    EXPECT_EQ(h.ui.kinds(), QStringList{"success"});
    EXPECT_EQ(bar.sortDialog(), nullptr) << "closed";
    EXPECT_EQ(itemIds(bar), expected);
    EXPECT_EQ(itemIds(bar).size(), 12);
    // One save moves the counter by two, whereas a reset moves it by one. The values expected
    // further down build on this.
    EXPECT_EQ(bar.manager()->updateTrigger(), 2);

    // Cancel stores nothing.
    bar.showSortDialog();
    const int writes = h.statusItems.writes;
    bar.sortDialog()->setVisible(0, false);
    bar.sortDialog()->cancel();
    EXPECT_EQ(h.statusItems.writes, writes);
    EXPECT_EQ(itemIds(bar), expected);

    // A write answering false: an error, the dialog stays, the counter keeps its
    // value.
    bar.showSortDialog();
    h.ui.toasts.clear();
    bar.sortDialog()->setVisible(0, false);
    // Switched on after the dialog has opened and a row has changed, so only the save itself meets
    // the failure.
    h.statusItems.failWrites = true;
    bar.sortDialog()->save();
    EXPECT_EQ(h.ui.kinds(), QStringList{"error"});
    // ASSERT, because the same dialog is used for both resets below and a null pointer would crash
    // the test.
    ASSERT_NE(bar.sortDialog(), nullptr);
    EXPECT_EQ(bar.manager()->updateTrigger(), 2);
    EXPECT_EQ(itemIds(bar), expected);

    // A failing reset shows an error too.
    h.ui.toasts.clear();
    // This second recorder acts as the host that answers the reset's confirmation with yes. The
    // toasts are still read from the harness's own recorder.
    testsupport::UiRecorder host(testsupport::UiRecorder::Host::present);
    host.answerEach(true);
    bar.sortDialog()->requestReset();
    // The answer to the confirmation arrives through the event loop, so the reset has not run
    // until events are processed.
    Harness::settle();
    EXPECT_EQ(h.ui.kinds(), QStringList{"error"});

    // A confirmed reset: defaults stored at once, 16 writes, counter +1, the bar
    // shows them.
    h.statusItems.failWrites = false;
    h.statusItems.writes = 0;
    bar.sortDialog()->requestReset();
    Harness::settle();
    EXPECT_EQ(h.statusItems.writes, 16);
    EXPECT_EQ(bar.manager()->updateTrigger(), 3);
    // The bar follows the reset at once, without a save(), and the dialog stays open showing the
    // same default order.
    EXPECT_EQ(itemIds(bar), StatusItemManager::defaultOrder());
    EXPECT_EQ(bar.sortDialog()->ids(), StatusItemManager::defaultOrder());
    // The reset leaves Save enabled, although the defaults are already stored.
    EXPECT_TRUE(bar.sortDialog()->canSave());
    bar.sortDialog()->cancel();
    EXPECT_EQ(itemIds(bar), StatusItemManager::defaultOrder()) << "a confirmed reset outlives Cancel";
}

} // namespace
