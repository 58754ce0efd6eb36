/*
 * Drives a BatteryMonitoringController through the harness and checks the values it shows, the
 * writes, stores and requests that reach the adapter, and the toasts. Most tests fill the
 * parameter record, open the tab, act on it, pump the event loop and then read the controller and
 * the recorded lists. That order matters: at opening the tab decides from the record whether it
 * must request names, and finished writes report back while events are processed. Time stands
 * still until the manual clock is advanced, so pauses and quiet times can be checked to the
 * millisecond.
 */
#include "battery_harness.h"

#include <gtest/gtest.h>

using namespace batterytest;
using C = BatteryMonitoringController;

namespace {

QList<Write> writesOf(const Harness &h, const QString &name) {
    QList<Write> out;
    for (const Write &w : h.writes)
        if (w.first == name)
            out << w;
    return out;
}

} // namespace

TEST(BatteryMonitoring, SensorIsRecognisedWithinOneHundredth) {
    struct Case {
        double ampPerVolt, voltMult;
        int row;
    };
    // Both values must match: 24 with 18 is row 8, but 24 with 12.02 is row 6. Being 0.005 off on
    // both values still matches, while 0.01 off on either one gives row 0, the row for no known
    // sensor.
    const Case cases[] = {
        {24.005, 17.995, 8},    {24, 12.02, 6}, {24, 18, 8},        {24.01, 18, 0}, {24, 18.01, 0},
        {13.6612, 4.127115, 1}, {17, 12.02, 5}, {39.877, 12.02, 7}, {0, 1, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(C::sensorRowOf(c.ampPerVolt, c.voltMult), c.row) << c.ampPerVolt << " " << c.voltMult;

    // Read back from the vehicle as 32-bit reals, through the parameter list.
    Harness h;
    // The argument order is the reverse of the table above: the multiplier 18 comes first, then 24
    // amperes per volt.
    h.analogPlane(18, 24);
    auto c = h.open();
    EXPECT_EQ(c->sensorType(), 8);
    // One changed value is enough to move the row while the tab is open: 24 with 12.02 is row 6.
    h.set("BATT_VOLT_MULT", 12.02);
    EXPECT_EQ(c->sensorType(), 6);
}

TEST(BatteryMonitoring, BoardRowFollowsThePinsAndChoosingARowWritesBoth) {
    struct Case {
        int voltPin, currPin, row;
    };
    // The pair decides, not the voltage pin alone: 10 with 11 is row 5, but 10 with -1 is row 6. A
    // pair that fits no row, such as 7 and 3 or -1 and -1, gives 0.
    const Case cases[] = {{10, -1, 6}, {10, 11, 5}, {7, 3, 0}, {13, 12, 2}, {-1, -1, 0}, {8, 4, 10}, {100, 101, 3}};
    for (const Case &c : cases) {
        Harness h;
        h.analogPlane();
        h.set("BATT_VOLT_PIN", c.voltPin);
        h.set("BATT_CURR_PIN", c.currPin);
        auto tab = h.open();
        EXPECT_EQ(tab->hwVersion(), c.row) << c.voltPin << "," << c.currPin;
    }
    Harness h;
    h.analogPlane();
    auto tab = h.open();
    tab->setHwVersion(6);
    h.pump();
    // The voltage pin goes out before the current pin, and a row without a current pin writes -1
    // instead of leaving the old 12 in place.
    EXPECT_EQ(h.writes, (QList<Write>{{"BATT_VOLT_PIN", 10}, {"BATT_CURR_PIN", -1}}));
    // The harness reports nothing back here (readBack is false), so the new row and pins follow
    // from the completed writes.
    EXPECT_EQ(tab->hwVersion(), 6);
    EXPECT_EQ(tab->voltPin(), 10);
    EXPECT_EQ(tab->currPin(), -1);
}

TEST(BatteryMonitoring, EditingFlagsFollowTheMonitorTypeAndTheSensor) {
    struct Case {
        int monitor;
        double ampPerVolt, voltMult; // 24/18: a recognised sensor
        bool sensorOn, boardOn, ampOn, voltOn;
    };
    // Monitor 0 locks everything, even with a recognised sensor. Monitor 3 leaves the board row
    // and the voltage multiplier open, and monitor 7 leaves the sensor and the board row. With
    // monitor 4 all four are open, except that a recognised sensor (24/18) fixes the multiplier.
    const Case cases[] = {
        {0, 17.5, 10.1, false, false, false, false}, {0, 24, 18, false, false, false, false},
        {3, 17.5, 10.1, false, true, false, true},   {4, 17.5, 10.1, true, true, true, true},
        {4, 24, 18, true, true, true, false},        {7, 17.5, 10.1, true, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.monitor);
        Harness h;
        h.analogPlane(c.voltMult, c.ampPerVolt);
        // Has to follow analogPlane(), which sets the monitor to 4 itself.
        h.set("BATT_MONITOR", c.monitor);
        auto tab = h.open();
        EXPECT_EQ(tab->sensorTypeEnabled(), c.sensorOn);
        EXPECT_EQ(tab->hwVersionEnabled(), c.boardOn);
        EXPECT_EQ(tab->ampPerVoltEnabled(), c.ampOn);
        EXPECT_EQ(tab->voltMultEnabled(), c.voltOn);
    }
}

TEST(BatteryMonitoring, APresetIsWrittenInOrderAndItsReadBacksDoNotMoveTheRow) {
    Harness h;
    h.analogPlane(11, 20);
    // Each write now changes the record before its future completes. After the first one the
    // record holds 24 with the old multiplier 11, which fits no row, so a tab that followed it
    // would drop back to row 0 halfway through the preset.
    h.readBack = true;
    auto tab = h.open();
    ASSERT_EQ(tab->sensorType(), 0);
    tab->setSensorType(8);
    h.pump();
    // The plane has only BATT_AMP_PERVLT: written there, then the multiplier.
    EXPECT_EQ(h.writes, (QList<Write>{{"BATT_AMP_PERVLT", 24}, {"BATT_VOLT_MULT", 18}}));
    EXPECT_EQ(tab->sensorType(), 8);
    EXPECT_FALSE(tab->voltMultEnabled());
    // The two writes of a preset are announced by a single toast.
    EXPECT_EQ(h.ui.messages(QStringLiteral("success")), QStringList{QStringLiteral("传感器类型设置完成")});
    // A stale read-back inside the quiet time leaves the preset's row.
    h.advance(C::kPresetQuietMs - 1);
    // 24 with 11 fits no row, yet one millisecond before the quiet time ends the tab still shows
    // row 8.
    h.set("BATT_VOLT_MULT", 11);
    EXPECT_EQ(tab->sensorType(), 8);
    h.advance(1);
    EXPECT_FALSE(tab->isSettingSensorType());
    h.set("BATT_VOLT_MULT", 11.5); // afterwards the vehicle's values decide again
    EXPECT_EQ(tab->sensorType(), 0);

    // Row 0 writes nothing and frees the multiplier.
    h.writes.clear();
    tab->setSensorType(0);
    h.pump();
    EXPECT_TRUE(h.writes.isEmpty());
    EXPECT_TRUE(tab->voltMultEnabled());
}

TEST(BatteryMonitoring, AlternateNamesAreReadAndWrittenWhereTheVehicleHasThem) {
    Harness h;
    h.set("BATT_MONITOR", 4);
    // VOLT_DIVIDER stands in for BATT_VOLT_MULT here, as BATT_AMP_PERVLT does for
    // BATT_AMP_PERVOLT. Neither of the replaced names is in the record.
    h.set("VOLT_DIVIDER", 9.5);
    h.set("BATT_AMP_PERVLT", 17);
    auto tab = h.open();
    EXPECT_DOUBLE_EQ(tab->voltMult(), 9.5);
    EXPECT_DOUBLE_EQ(tab->ampPerVolt(), 17);
    tab->setAmpPerVolt(20);
    tab->setVoltMult(10);
    h.pump();
    // Values go back under the names they were read from; writing to a name the vehicle lacks
    // would change nothing there.
    EXPECT_EQ(h.writes, (QList<Write>{{"BATT_AMP_PERVLT", 20}, {"VOLT_DIVIDER", 10}}));
    EXPECT_EQ(h.ui.messages(QStringLiteral("success")),
              (QStringList{QStringLiteral("每伏安培数已更新"), QStringLiteral("电压分压器已更新")}));
    // The name arrives while the tab is open, so the choice between the two is made again on a
    // change and not just at opening.
    h.set("BATT_VOLT_MULT", 10.5); // both names: the current one wins
    EXPECT_DOUBLE_EQ(tab->voltMult(), 10.5);
}

TEST(BatteryMonitoring, AFailedScalingWriteSaysSoAndShowsTheVehicleValueAgain) {
    // Two ways to fail: over mavlink the adapter takes the write and refuses it, over crsf the
    // write ends before it reaches the adapter's recording method.
    for (const QString protocol : {QStringLiteral("mavlink"), QStringLiteral("crsf")}) {
        SCOPED_TRACE(protocol.toStdString());
        Harness h(protocol);
        h.analogPlane(10.1, 17);
        h.refused = {QStringLiteral("BATT_VOLT_MULT")};
        auto tab = h.open();
        QStringList shown;
        // The controller's value ends at 10.1, where it began, so a view that still shows the
        // typed 12 needs this signal to put the old value back.
        QObject::connect(tab.get(), &C::shownAgain, [&](const QString &id) { shown << id; });
        tab->setVoltMult(12);
        h.pump();
        EXPECT_DOUBLE_EQ(tab->voltMult(), 10.1);
        EXPECT_EQ(shown, QStringList{QStringLiteral("voltMult")});
        EXPECT_EQ(h.ui.messages(QStringLiteral("error")), QStringList{QStringLiteral("设置电压分压器失败")});
        EXPECT_TRUE(h.ui.messages(QStringLiteral("success")).isEmpty());
        // A refused write is recorded before it fails, hence 1 for mavlink; crsf leaves no record
        // at all.
        EXPECT_EQ(h.writes.size(), protocol == QStringLiteral("crsf") ? 0 : 1);
    }
}

TEST(BatteryMonitoring, CalibrationAppliesEachReadingOnceToTheConfirmedMultiplier) {
    // Reading first, then Calibrate; Calibrate before any reading, then the reading, then Calibrate.
    for (const bool calibrateFirst : {false, true}) {
        SCOPED_TRACE(calibrateFirst);
        Harness h;
        h.analogPlane(10, 17);
        auto tab = h.open();
        // The -1 means that no charge level is reported; 11.0 is the voltage the vehicle measures
        // with the multiplier 10.
        h.writer.updateBattery(-1, 11.0, 0);
        if (calibrateFirst) {
            tab->calibrateBattery();
            h.pump();
            EXPECT_TRUE(h.writes.isEmpty());
        }
        tab->setMeasuredVoltage(12.0);
        h.pump();
        EXPECT_TRUE(h.writes.isEmpty()); // entering a reading only records it
        EXPECT_DOUBLE_EQ(tab->voltMult(), 10);
        tab->calibrateBattery();
        h.pump();
        // Stops the test here if nothing was written, because first() must not be called on an
        // empty list.
        ASSERT_EQ(h.writes.size(), 1);
        EXPECT_EQ(h.writes.first().first, QStringLiteral("BATT_VOLT_MULT"));
        // The new multiplier is the old one times entered over reported voltage: 10 * 12 / 11,
        // about 10.909.
        EXPECT_DOUBLE_EQ(h.writes.first().second, 10.0 * 12.0 / 11.0);
        EXPECT_DOUBLE_EQ(tab->voltMult(), 10.0 * 12.0 / 11.0);
        EXPECT_EQ(h.stores, 1);
        EXPECT_EQ(h.ui.messages(QStringLiteral("success")), QStringList{QStringLiteral("Calibration Complete")});
        // Pressed again without a new reading: nothing new is written.
        tab->calibrateBattery();
        h.pump();
        // The first press used the reading up. Applied again to the new multiplier, it would give
        // 10.909 * 12 / 11, about 11.9, and drift further with every press.
        EXPECT_EQ(h.writes.size(), 1);
        EXPECT_EQ(h.stores, 1);
    }
}

TEST(BatteryMonitoring, CalibrationOfTheCurrentAndAFailedCalibration) {
    Harness h;
    h.analogPlane(10, 20);
    auto tab = h.open();
    h.writer.updateBattery(-1, 11.0, 4.0);
    tab->setMeasuredCurrent(5.0);
    tab->calibrateBattery();
    h.pump();
    // The current is scaled the same way: 20 * 5.0 / 4.0 = 25. No voltage was entered, so the
    // multiplier is not written.
    EXPECT_EQ(h.writes, (QList<Write>{{"BATT_AMP_PERVLT", 25}}));

    // Set only now, so that the current calibration above succeeds and the voltage calibration
    // fails.
    h.refused = {QStringLiteral("BATT_VOLT_MULT")};
    tab->setMeasuredVoltage(12.0);
    tab->calibrateBattery();
    h.pump();
    EXPECT_DOUBLE_EQ(tab->voltMult(), 10); // the previous value on screen
    EXPECT_EQ(h.ui.messages(QStringLiteral("error")), QStringList{QStringLiteral("Calibration Failed")});
    // The one store comes from the first calibration; a failed write is not followed by a store.
    EXPECT_EQ(h.stores, 1);
}

TEST(BatteryMonitoring, TheStoreCommandGoesOnlyOverMavlink) {
    struct Case {
        QString protocol;
        int stores;
        QString kind, message;
    };
    // With msp the write succeeds and only the store is left out, so the message is an info. With
    // crsf the write itself fails, so there is nothing to store.
    const Case cases[] = {
        {QStringLiteral("mavlink"), 1, QStringLiteral("success"), QStringLiteral("Calibration Complete")},
        {QStringLiteral("msp"), 0, QStringLiteral("info"),
         QStringLiteral("Values written; this link cannot store parameters permanently")},
        {QStringLiteral("crsf"), 0, QStringLiteral("error"), QStringLiteral("Calibration Failed")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.protocol.toStdString());
        Harness h(c.protocol);
        h.analogPlane(10, 17);
        auto tab = h.open();
        h.writer.updateBattery(-1, 11.0, 0);
        tab->setMeasuredVoltage(12.0);
        tab->calibrateBattery();
        h.pump();
        EXPECT_EQ(h.stores, c.stores);
        EXPECT_EQ(h.ui.messages(c.kind), QStringList{c.message});
    }
}

TEST(BatteryMonitoring, NotConnectedEveryWriteSaysSoAndNothingIsSentOrInstalled) {
    // The braces are needed: with parentheses this line would declare a function instead of an
    // object.
    Harness h{QString()}; // no adapter yet
    h.analogPlane();
    h.linkUp = false;
    auto tab = h.open();
    h.writer.updateBattery(-1, 11.0, 4.0);
    tab->setBattMonitorType(3);
    tab->setBattCapacity(2200);
    tab->setHwVersion(4);
    tab->setSensorType(8);
    tab->setVoltMult(10);
    tab->setAmpPerVolt(20);
    tab->setMeasuredVoltage(12);
    tab->calibrateBattery();
    h.pump();
    // Seven messages for eight calls: six setters and the calibration. setMeasuredVoltage() only
    // records its value, and the setters for a board row or a sensor complain once although they
    // stand for two parameters.
    EXPECT_EQ(h.ui.messages(QStringLiteral("error")), QStringList(7, QStringLiteral("not connected")));
    EXPECT_TRUE(h.writes.isEmpty());
    EXPECT_EQ(h.telemetry->currentAdapter(), nullptr);
    EXPECT_EQ(tab->battMonitorType(), 4);
}

TEST(BatteryMonitoring, WithNoNameDownloadedTheNineAreRequestedFiftyMillisecondsApart) {
    Harness h;
    auto tab = h.open();
    EXPECT_TRUE(tab->isLoading());
    // The first request goes out at opening, so i requests have been sent after i - 1 pauses. The
    // last pass sends the ninth.
    for (int i = 1; i < 9; ++i) {
        EXPECT_EQ(h.requests.size(), i);
        h.advance(C::kRequestPauseMs);
    }
    h.advance(C::kRequestPauseMs);
    EXPECT_EQ(h.requests,
              (QStringList{"BATT_MONITOR", "BATT_CAPACITY", "BATT_VOLT_MULT", "BATT_AMP_PERVOLT", "BATT_AMP_PERVLT",
                           "BATT_VOLT_PIN", "BATT_CURR_PIN", "VOLT_DIVIDER", "AMP_PER_VOLT"}));
    EXPECT_FALSE(tab->isLoading());

    Harness one;
    // A single known name is enough for the tab to copy the record instead of requesting; the
    // missing multiplier then shows 1.0.
    one.set("BATT_MONITOR", 3);
    auto copied = one.open();
    EXPECT_TRUE(one.requests.isEmpty());
    EXPECT_EQ(copied->battMonitorType(), 3);
    EXPECT_DOUBLE_EQ(copied->voltMult(), 1.0);
}

TEST(BatteryMonitoring, MonitorOffClearsThePinsAndBackOnReloads) {
    Harness h;
    h.analogPlane();
    auto tab = h.open();
    tab->setBattMonitorType(0);
    h.pump();
    // The monitor is written first, then both pins are cleared to -1.
    EXPECT_EQ(h.writes, (QList<Write>{{"BATT_MONITOR", 0}, {"BATT_VOLT_PIN", -1}, {"BATT_CURR_PIN", -1}}));
    EXPECT_FALSE(tab->sensorTypeEnabled() || tab->hwVersionEnabled() || tab->voltMultEnabled());
    // The monitor takes effect after a restart: said after the write.
    EXPECT_EQ(h.ui.messages(QStringLiteral("info")).size(), 1);
    tab->setBattMonitorType(4);
    h.pump();
    // Switching the monitor on again requests the names anew although the record holds them, but
    // only after the reload delay.
    EXPECT_TRUE(h.requests.isEmpty());
    h.advance(C::kReloadDelayMs);
    EXPECT_EQ(h.requests.value(0), QStringLiteral("BATT_MONITOR"));
    // Without the parameter nothing is written.
    Harness bare;
    // One battery name keeps the tab from requesting, while BATT_MONITOR and BATT_CAPACITY stay
    // unknown, so both setters below must fail.
    bare.set("BATT_VOLT_MULT", 10);
    auto other = bare.open();
    other->setBattMonitorType(4);
    other->setBattCapacity(1000);
    bare.pump();
    EXPECT_TRUE(bare.writes.isEmpty());
    EXPECT_EQ(bare.ui.messages(QStringLiteral("error")), QStringList(2, QStringLiteral("Parameter unavailable")));
}

TEST(BatteryMonitoring, ChargeIsTheVehiclesOwnOrEstimatedPerCell) {
    struct Case {
        int level; // -1: not reported
        double volts, capacity;
        int cells;
        double percent;
        bool reported;
    };
    // Without a reported level the charge runs in a line from 3.2 V per cell (0) to 4.2 V (100):
    // 16.0 V on 4 cells is 4.0 V each, so 80. A reported 0 is a real value and is not replaced by
    // the estimate. A capacity of 0 gives 0.
    const Case cases[] = {
        {62, 16.0, 3300, 4, 62, true},   {0, 16.0, 3300, 4, 0, true},     {-1, 16.0, 3300, 4, 80, false},
        {-1, 16.8, 3300, 4, 100, false}, {-1, 11.1, 3300, 3, 50, false},  {-1, 9.6, 3300, 3, 0, false},
        {-1, 16.0, 0, 4, 0, false},      {-1, 12.6, 3300, 3, 100, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.level);
        SCOPED_TRACE(c.volts);
        Harness h;
        h.analogPlane();
        h.set("BATT_CAPACITY", c.capacity);
        h.app->updateBatteryCells(c.cells);
        auto tab = h.open();
        h.writer.updateBattery(c.level, c.volts, 1);
        EXPECT_NEAR(tab->batteryPercentage(), c.percent, 1e-9);
        EXPECT_EQ(tab->chargeReported(), c.reported);
    }
}

TEST(BatteryMonitoring, TileColours) {
    Harness h;
    auto tab = h.open();
    struct Case {
        int cells;
        double volts;
        C::Level level;
    };
    // The limits scale with the cell count. Three cells change at 10 V and 11 V, which is 3.33 V
    // and 3.67 V per cell, so four cells change at about 13.33 V and 14.67 V.
    const Case volts[] = {{3, 9.99, C::Danger},   {3, 10.0, C::Caution}, {3, 10.99, C::Caution},
                          {3, 11.0, C::Good},     {4, 13.33, C::Danger}, {4, 13.34, C::Caution},
                          {4, 14.66, C::Caution}, {4, 14.67, C::Good},   {4, 16.8, C::Good}};
    for (const Case &c : volts) {
        h.app->updateBatteryCells(c.cells);
        EXPECT_EQ(tab->voltageLevel(c.volts), c.level) << c.cells << "S " << c.volts;
    }
    // The limits 30 and 50 still belong to the calmer level.
    const std::pair<double, C::Level> amps[] = {{30, C::Calm}, {30.1, C::Caution}, {50, C::Caution}, {50.1, C::Danger}};
    for (const auto &[a, level] : amps)
        EXPECT_EQ(tab->currentLevel(a), level) << a;
    // Here a limit belongs to the better level: 20 is already Caution and 50 already Good.
    const std::pair<double, C::Level> charge[] = {{19, C::Danger}, {20, C::Caution}, {49, C::Caution}, {50, C::Good}};
    for (const auto &[p, level] : charge)
        EXPECT_EQ(tab->chargeLevel(p), level) << p;
}
