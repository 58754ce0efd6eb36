/*
 * Checks how the OSD tab turns the vehicle's flat parameter list into screen elements, and how its
 * edits reach the vehicle. The derivation is tested alone on plain lists. The controller tests
 * fill the harness's record, open the tab, and let the event loop settle before looking at writes,
 * questions and messages. What is in the record before opening matters, because a tab that starts
 * on an empty record requests the whole list.
 */
#include "pages/fc_settings/fc_settings_controller.h"
#include "pages/fc_settings/osd_item.h"
#include "pages/fc_settings/osd_settings_controller.h"
#include "tab_harness.h"

#include <gtest/gtest.h>

using tabtest::Harness;

namespace {

// Keeps the order and the duplicates of the list as written; the derivation tests depend on both.
std::vector<Parameter> params(std::initializer_list<std::pair<const char *, double>> list) {
    std::vector<Parameter> out;
    for (const auto &[name, value] : list)
        out.emplace_back(QString::fromLatin1(name), value, QString(), 0, 0, 9);
    return out;
}

QStringList names(const QList<OsdItem> &items) {
    QStringList out;
    for (const OsdItem &i : items)
        out << i.name();
    return out;
}

QStringList names(const sv::ObservableList<Parameter> &list) {
    QStringList out;
    for (const Parameter &p : list)
        out << p.name();
    return out;
}

// Builds the tab and starts it at once, so parameters and failure switches that should affect the
// start must be set on the harness beforehand.
struct Open {
    explicit Open(Harness &h, bool fullListRequested = false)
        : tab(h.env(), nullptr, [this](const QString &route) { routes << route; }) {
        tab.start(fullListRequested);
    }
    // Declared before the tab because the tab's route callback appends to it: it exists first and
    // is destroyed last.
    QStringList routes;
    OsdSettingsController tab;
};

} // namespace

TEST(OsdItemDerive, ElementsNeedAllThreeSlotsOfScreenOneInFirstAppearanceOrder) {
    // An element's place comes from the first of its slots to appear, whichever that is.
    // BAT_VOLT_Y precedes ALTITUDE_X, so BAT_VOLT leads although its other two slots come later.
    // RSSI appears earliest but is dropped for its missing slot.
    const QList<OsdItem> items = OsdItem::derive(params({
        {"OSD1_RSSI_EN", 1},
        {"OSD1_RSSI_X", 2}, // no _Y: left out
        {"OSD1_BAT_VOLT_Y", 3},
        {"OSD2_ALTITUDE_EN", 1}, // another screen: ignored
        {"OSD2_ALTITUDE_X", 1},
        {"OSD2_ALTITUDE_Y", 1},
        {"OSD1_ALTITUDE_X", 5.9},
        {"OSD1_BAT_VOLT_EN", 1},
        {"OSD1_BAT_VOLT_X", 7},
        {"OSD1_ALTITUDE_EN", 0},
        {"OSD1_ALTITUDE_Y", -1.5},
        {"OSD1_EN", 1},
        {"OSD1_X", 1},
        {"OSD1_Y", 1}, // no element name
        {"OSD_TYPE", 1},
        {"OSD1_BAT_VOLT_X", 9}, // a second record of a slot: the first wins
    }));
    ASSERT_EQ(names(items), (QStringList{"BAT_VOLT", "ALTITUDE"}));
    EXPECT_EQ(items[0].caption(), "BAT_VOLT");
    EXPECT_EQ(items[0].enParam().name(), "OSD1_BAT_VOLT_EN");
    EXPECT_EQ(items[0].column(), 7);
    EXPECT_EQ(items[0].row(), 3);
    EXPECT_TRUE(items[0].enabled());
    // Fractions are cut towards zero: 5.9 gives 5, and -1.5 gives -1 where rounding down would
    // give -2.
    EXPECT_EQ(items[1].column(), 5);
    EXPECT_EQ(items[1].row(), -1);
    EXPECT_FALSE(items[1].enabled());
}

TEST(OsdItemDerive, EnabledOnlyForExactlyOne) {
    // Being non-zero is not enough, and neither is being close: 2, 0.5 and 0.9999999 all count as
    // off, so the value is neither rounded nor treated as a flag.
    for (const auto &[value, enabled] : std::vector<std::pair<double, bool>>{
             {1.0, true}, {2.0, false}, {0.5, false}, {0.0, false}, {0.9999999, false}}) {
        const QList<OsdItem> items = OsdItem::derive(params({{"OSD1_A_EN", value}, {"OSD1_A_X", 0}, {"OSD1_A_Y", 0}}));
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items[0].enabled(), enabled) << value;
    }
}

TEST(OsdSettingsController, KeepsTheOsdParametersInRecordOrderAndFollowsTheRecord) {
    Harness h;
    h.param(QStringLiteral("ARSPD_TYPE"), 1);
    h.param(QStringLiteral("OSD2_RSSI_EN"), 1);
    h.param(QStringLiteral("OSD1_BAT_VOLT_EN"), 1);
    h.param(QStringLiteral("OSD_TYPE"), 1);
    h.param(QStringLiteral("OSD1_BAT_VOLT_X"), 2);
    h.param(QStringLiteral("OSDX_FOO"), 1);
    h.param(QStringLiteral("OSD1_BAT_VOLT_Y"), 3);
    h.param(QStringLiteral("OSD1_ENABLE"), 1);
    Open o(h);
    OsdSettingsController &tab = o.tab;
    // The record already holds parameters, so opening the tab sends no request.
    EXPECT_EQ(h.requests(), 0);
    EXPECT_TRUE(tab.isParametersLoaded());
    EXPECT_EQ(names(tab.osdParameters()), (QStringList{"OSD2_RSSI_EN", "OSD1_BAT_VOLT_EN", "OSD_TYPE",
                                                       "OSD1_BAT_VOLT_X", "OSD1_BAT_VOLT_Y", "OSD1_ENABLE"}));
    // Narrower than the list above: the name must belong to screen 1 and end in exactly _EN, _X or
    // _Y. OSD1_ENABLE and OSD2_RSSI_EN are OSD parameters but not element slots.
    EXPECT_EQ(names(tab.osdItemParams()), (QStringList{"OSD1_BAT_VOLT_EN", "OSD1_BAT_VOLT_X", "OSD1_BAT_VOLT_Y"}));
    ASSERT_EQ(tab.osdItems().size(), 1);
    EXPECT_EQ(tab.osdParameterModel()->rowCount(), 6);
    EXPECT_EQ(tab.osdItemModel()->rowCount(), 1);
    EXPECT_EQ(tab.getParameter(QStringLiteral("OSD_TYPE"))->value(), 1);
    EXPECT_FALSE(tab.getParameter(QStringLiteral("OSD_UNITS")));
    // ARSPD_TYPE is in the vehicle's record, but the tab answers just for its own OSD parameters.
    EXPECT_FALSE(tab.getParameter(QStringLiteral("ARSPD_TYPE")));

    // A parameter reported again: both lists and the element follow, rows stay.
    tab.selectItem(tab.item(QStringLiteral("BAT_VOLT")));
    int changes = 0;
    int removed = 0;
    QObject::connect(&tab, &OsdSettingsController::osdParametersChanged, [&] { ++changes; });
    QObject::connect(tab.osdItemModel(), &QAbstractItemModel::rowsRemoved, [&] { ++removed; });
    h.param(QStringLiteral("OSD1_BAT_VOLT_X"), 12);
    EXPECT_EQ(changes, 1);
    // Rows are updated in place. Removing and inserting them again would lose the state that a
    // view ties to its rows.
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(tab.osdItems().at(0).column(), 12);
    // The item was selected while its column was 2, so the selection must be refreshed along with
    // the list.
    EXPECT_EQ(tab.selectedItem().column(), 12);
    // Not an OSD parameter: nothing changes.
    h.param(QStringLiteral("ARSPD_TYPE"), 2);
    EXPECT_EQ(changes, 1);

    tab.close();
    h.param(QStringLiteral("OSD_UNITS"), 1);
    EXPECT_FALSE(tab.getParameter(QStringLiteral("OSD_UNITS")));
}

TEST(OsdSettingsController, AnEmptyRecordAsksOnceForTheWholeListUnlessThePageDid) {
    {
        Harness h;
        Open o(h);
        h.settle();
        EXPECT_EQ(h.requests(), 1);
        EXPECT_FALSE(o.tab.isParametersLoaded());
        // Any parameter ends the waiting state, even one that is no OSD parameter; the OSD list
        // then counts as loaded but empty.
        h.param(QStringLiteral("SYSID_THISMAV"), 1);
        EXPECT_TRUE(o.tab.isParametersLoaded());
        EXPECT_EQ(o.tab.osdParameters().size(), 0);
    }
    {
        // The settings page asks once; its OSD tab waits for that answer.
        Harness h;
        FcSettingsController page(h.env());
        ASSERT_NE(qobject_cast<OsdSettingsController *>(page.tab(FcSettingsController::Osd)), nullptr);
        page.onInit();
        h.settle();
        // Page and tab both start on an empty record, so without coordination there would be two
        // requests.
        EXPECT_EQ(h.requests(), 1);
        page.onClose();
    }
    {
        Harness h;
        // Set before the tab opens, because the request goes out as part of its start.
        h.vehicle.requestFails = true;
        Open o(h);
        h.settle();
        EXPECT_EQ(o.tab.errorMessage(), "link busy");
        EXPECT_FALSE(o.tab.isLoading());
    }
}

TEST(OsdSettingsController, OptionBitsWriteTheValueWithOneBitChanged) {
    struct Case {
        double value;
        std::function<void(OsdSettingsController &)> act;
        QString written;
    };
    // 5 is binary 101. Setting bit 1 gives 7, clearing bit 0 gives 4, and a reset gives 0. The
    // value 5.7 is cut to 5 before bit 7 is added, so 5 + 128 = 133 is written and the fraction is
    // gone.
    const std::vector<Case> cases = {
        {5.0, [](OsdSettingsController &t) { t.setOptionBit(1, true); }, "set:OSD_OPTIONS=7"},
        {5.0, [](OsdSettingsController &t) { t.setOptionBit(0, false); }, "set:OSD_OPTIONS=4"},
        {5.0, [](OsdSettingsController &t) { t.resetOptions(); }, "set:OSD_OPTIONS=0"},
        {5.7, [](OsdSettingsController &t) { t.setOptionBit(7, true); }, "set:OSD_OPTIONS=133"},
    };
    for (const Case &c : cases) {
        Harness h;
        h.param(QStringLiteral("OSD_OPTIONS"), float(c.value)); // vehicles send 32-bit floats
        Open o(h);
        EXPECT_EQ(o.tab.optionsValue(), 5);
        EXPECT_TRUE(o.tab.optionBit(0));
        EXPECT_FALSE(o.tab.optionBit(1));
        EXPECT_TRUE(o.tab.optionBit(2));
        // As a 32-bit float 5.7 widens to about 5.6999998, so the text must be shortened to read
        // 5.7. A whole value still shows one decimal.
        EXPECT_EQ(o.tab.optionsText(), c.value == 5.0 ? "5.0" : "5.7");
        c.act(o.tab);
        h.settle();
        EXPECT_EQ(h.writes(), QStringList{c.written});
        EXPECT_TRUE(h.ui.questions.isEmpty());
    }
}

TEST(OsdSettingsController, WritesSucceedOnlyOnceConfirmedAndReportTheirFailure) {
    {
        // No protocol: nothing reaches a vehicle, so the write fails and says so.
        Harness h(false);
        h.param(QStringLiteral("OSD_UNITS"), 0);
        Open o(h);
        QFuture<void> w = h.run(o.tab.updateParameter(QStringLiteral("OSD_UNITS"), 1));
        EXPECT_TRUE(futureException(w));
        EXPECT_EQ(o.tab.errorMessage(), "not connected");
        // The toast puts a prefix before the reason, while errorMessage holds the reason alone.
        EXPECT_EQ(h.ui.messages("error"), QStringList{"Failed to update parameter: not connected"});
    }
    {
        // The link is down.
        Harness h;
        h.param(QStringLiteral("OSD_UNITS"), 0);
        Open o(h);
        // Dropped after the tab opened, so the link has to be checked at the time of the write.
        h.linkUp = false;
        h.run(o.tab.updateParameter(QStringLiteral("OSD_UNITS"), 1));
        EXPECT_TRUE(h.writes().isEmpty());
        EXPECT_FALSE(o.tab.errorMessage().isEmpty());
    }
    {
        // Refused by the vehicle; then a good write clears the message.
        Harness h;
        h.param(QStringLiteral("OSD_UNITS"), 0);
        h.param(QStringLiteral("OSD_W_NSAT"), 9);
        h.vehicle.refused << QStringLiteral("OSD_UNITS");
        Open o(h);
        h.run(o.tab.updateParameter(QStringLiteral("OSD_UNITS"), 1));
        EXPECT_TRUE(o.tab.errorMessage().contains("refused OSD_UNITS")) << o.tab.errorMessage().toStdString();
        // The refused value must not linger: the tab still shows the 0 that the vehicle reported.
        EXPECT_EQ(o.tab.getParameter(QStringLiteral("OSD_UNITS"))->value(), 0);
        h.run(o.tab.updateParameter(QStringLiteral("OSD_W_NSAT"), 6));
        EXPECT_TRUE(o.tab.errorMessage().isEmpty());
        EXPECT_EQ(o.tab.getParameter(QStringLiteral("OSD_W_NSAT"))->value(), 6);
    }
    {
        // Not an OSD parameter of this vehicle.
        Harness h;
        h.param(QStringLiteral("THR_MAX"), 80);
        Open o(h);
        QFuture<void> w = h.run(o.tab.updateParameter(QStringLiteral("THR_MAX"), 1));
        // THR_MAX exists on the vehicle, but the tab does not hold it, so the write is rejected
        // with a reason and nothing is sent.
        EXPECT_EQ(ParamWriteError::reasonOf(w), ParamWriteError::NotPresent);
        EXPECT_TRUE(h.writes().isEmpty());
    }
}

TEST(OsdSettingsController, LoadingHoldsWhileAnyWriteIsPending) {
    Harness h;
    h.param(QStringLiteral("OSD1_A_X"), 1);
    h.param(QStringLiteral("OSD1_B_X"), 1);
    Open o(h);
    h.vehicle.holdWrites = true;
    QFuture<void> first = o.tab.updateParameter(QStringLiteral("OSD1_A_X"), 2);
    QFuture<void> second = o.tab.updateParameter(QStringLiteral("OSD1_B_X"), 3);
    h.settle();
    EXPECT_TRUE(o.tab.isLoading());
    // The first confirmation does not end the loading state.
    auto held = std::move(h.vehicle.held);
    // A moved-from container has no specified content, so it is emptied explicitly before more
    // writes could be held.
    h.vehicle.held.clear();
    held.at(0)();
    h.settle();
    EXPECT_TRUE(first.isFinished());
    EXPECT_FALSE(second.isFinished());
    // One write is still open, so loading has to reflect all pending writes; a plain flag cleared
    // by the first answer would fail here.
    EXPECT_TRUE(o.tab.isLoading());
    held.at(1)();
    h.settle();
    EXPECT_TRUE(second.isFinished());
    EXPECT_FALSE(o.tab.isLoading());
}

TEST(OsdSettingsController, OutOfRangeAsksFirstAndTheTypeSaysItNeedsARestart) {
    Harness h;
    h.param(QStringLiteral("OSD_W_NSAT"), 9); // documented 1..30
    h.param(QStringLiteral("OSD_TYPE"), 1);
    Open o(h);
    // 99 lies above the documented 30, so the write waits for the user's answer and its future
    // stays open until then.
    QFuture<void> no = o.tab.updateParameter(QStringLiteral("OSD_W_NSAT"), 99);
    h.settle();
    ASSERT_EQ(h.ui.questions.size(), 1);
    h.ui.answer(false);
    h.run(no);
    EXPECT_TRUE(h.writes().isEmpty());
    // Declining is the user's choice and not a failure, so no error is shown.
    EXPECT_TRUE(h.ui.messages("error").isEmpty());

    QFuture<void> yes = o.tab.updateParameter(QStringLiteral("OSD_W_NSAT"), 99);
    h.settle();
    // The recorder keeps answered questions, so the second attempt brings the count to 2: the
    // earlier answer is not remembered for the next write.
    ASSERT_EQ(h.ui.questions.size(), 2);
    h.ui.answer(true);
    h.run(yes);
    EXPECT_EQ(h.writes(), QStringList{"set:OSD_W_NSAT=99"});

    h.run(o.tab.updateParameter(QStringLiteral("OSD_TYPE"), 3));
    // The list holds this one message, so the confirmed OSD_W_NSAT write gave no restart notice.
    EXPECT_EQ(h.ui.messages("info"), QStringList{"OSD_TYPE takes effect after the flight controller restarts"});
}

TEST(OsdSettingsController, EditorStateAndNavigation) {
    Harness h;
    Open o(h);
    EXPECT_FALSE(o.tab.isHdMode());
    o.tab.toggleOsdMode();
    EXPECT_TRUE(o.tab.isHdMode());
    EXPECT_FALSE(o.tab.hasSelectedItem());
    // The tab passes the route to the callback it was given instead of navigating itself, which
    // lets the test read it from routes.
    o.tab.navigateToOsdCanvas();
    EXPECT_EQ(o.routes, QStringList{"/osd_canvas"});
}
