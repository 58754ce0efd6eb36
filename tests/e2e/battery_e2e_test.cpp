// The battery tab against the simulated plane over TCP: its 4S pack shown sensibly with and
// without the vehicle's own remaining charge, and a voltage calibration the vehicle then reports
// and stores.

#include "vehicle_link.h"

#include "pages/fc_settings/battery_monitoring_controller.h"
#include "services/telemetry/telemetry_service.h"
#include "states/app_state.h"
#include "support/qt_printers.h"
#include "support/ui_recorder.h"
#include "translations/app_translations.h"

#include <gtest/gtest.h>

namespace {

using e2e::waitFor;

class BatteryEndToEnd : public ::testing::Test {
protected:
    void open(QStringList extra = {}) {
        ASSERT_TRUE(link.open(extra));
        app->updateBatteryCells(4);
        tab = std::make_unique<BatteryMonitoringController>(link.env(), nullptr, app.get());
        tab->start(false);
        ASSERT_TRUE(waitFor([&] { return tab->currentVoltage() > 0; }, 5000));
    }
    void TearDown() override {
        if (tab)
            tab->close();
        tab.reset();
        ui.answerOpen(false);
    }

    e2e::VehicleLink link;
    TelemetryService &telemetry = link.telemetry;
    std::unique_ptr<AppState> app = AppState::createForTest();
    std::unique_ptr<BatteryMonitoringController> tab;
    testsupport::UiRecorder ui{testsupport::UiRecorder::Host::present};
};

TEST_F(BatteryEndToEnd, TheAnalogMonitorAndItsPackAreShownWithTheVehiclesCharge) {
    open();
    EXPECT_EQ(tab->battMonitorType(), 4);
    EXPECT_EQ(tab->hwVersion(), 2); // pins 13 and 12
    EXPECT_NEAR(tab->voltMult(), 10.1, 1e-9);
    EXPECT_NEAR(tab->ampPerVolt(), 17, 1e-9);
    EXPECT_EQ(tab->sensorType(), 0);
    EXPECT_DOUBLE_EQ(tab->battCapacity(), 3300);
    EXPECT_GT(tab->currentVoltage(), 14);
    EXPECT_TRUE(tab->chargeReported());
    EXPECT_GE(tab->batteryPercentage(), 95);
    EXPECT_EQ(tab->voltageLevel(tab->currentVoltage()), BatteryMonitoringController::Good);
}

TEST_F(BatteryEndToEnd, WithoutTheVehiclesChargeThe4SPackIsEstimatedPerCell) {
    open({QStringLiteral("--no-battery-remaining")});
    EXPECT_FALSE(tab->chargeReported());
    const double expected = (tab->currentVoltage() / 4 - 3.2) * 100;
    EXPECT_NEAR(tab->batteryPercentage(), expected, 0.5);
    EXPECT_LT(tab->batteryPercentage(), 100); // a 3S line from 9.6 V to 12.6 V would say 100
    EXPECT_GT(tab->batteryPercentage(), 80);
}

TEST_F(BatteryEndToEnd, AVoltageCalibrationIsReportedByTheVehicleAndStored) {
    open();
    const double measured = std::floor(tab->currentVoltage() * 10) / 10 - 1.0; // the multimeter reads lower
    tab->setMeasuredVoltage(measured);
    tab->calibrateBattery();
    ASSERT_TRUE(waitFor([&] { return !ui.toasts.isEmpty(); }, 10000));
    EXPECT_EQ(ui.lines(), QStringList{"success: Calibration Complete"});
    // The vehicle now reports the measured voltage (its pack drains 1 mV a 0.6 s).
    ASSERT_TRUE(waitFor([&] { return std::fabs(tab->currentVoltage() - measured) < 0.02; }, 5000))
        << tab->currentVoltage() << " vs " << measured;
    EXPECT_NEAR(tab->voltMult(), telemetry.telemetryData().parameter(QStringLiteral("BATT_VOLT_MULT"))->value(), 1e-5);
}

} // namespace
