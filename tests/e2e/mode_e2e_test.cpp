// The flight modes tab against the simulated vehicle over TCP: a slot's mode picked and read back
// from the plane, the switch position following the mode channel's pulse width, a copter's simple
// mode boxes, and a slot the vehicle will not change.

#include "vehicle_link.h"

#include "pages/fc_settings/mode_settings_controller.h"
#include "services/telemetry/telemetry_service.h"
#include "support/qt_printers.h"
#include "support/ui_recorder.h"

#include <gtest/gtest.h>

namespace {

using e2e::waitFor;

// ArduPlane's numbers for the modes these tests pick.
constexpr int kPlaneAuto = 10;
constexpr int kPlaneRtl = 11;

class ModeEndToEnd : public ::testing::Test {
protected:
    void TearDown() override {
        if (tab)
            tab->close();
        tab.reset();
        ui.answerOpen(false);
    }
    // The simulator started with `options` and the tab opened on its whole list.
    void open(const QStringList &options = {}) {
        ASSERT_TRUE(link.open(options));
        tab = std::make_unique<ModeSettingsController>(link.env());
        tab->start(false);
    }
    double value(const char *name) { return link.value(name); }
    int slotValue(int slot) { return tab->slotValues().at(slot).toInt(); }

    e2e::VehicleLink link;
    std::unique_ptr<ModeSettingsController> tab;
    testsupport::UiRecorder ui{testsupport::UiRecorder::Host::present};
};

TEST_F(ModeEndToEnd, PlaneSlotPickIsWrittenAndReadBack) {
    ASSERT_NO_FATAL_FAILURE(open());
    ASSERT_EQ(tab->firmwareType(), FirmwareType::arduPlane);
    EXPECT_FALSE(tab->shouldShowSimpleModes());
    ASSERT_EQ(value("FLTMODE3"), 12); // Loiter on the simulated plane
    EXPECT_EQ(slotValue(2), 12);

    tab->pickMode(2, kPlaneRtl);
    ASSERT_TRUE(waitFor([&] { return value("FLTMODE3") == kPlaneRtl; }, 10000));
    EXPECT_TRUE(waitFor([&] { return slotValue(2) == kPlaneRtl; }, 2000));
    EXPECT_EQ(value("FLTMODE2"), kPlaneRtl); // the neighbours untouched
    EXPECT_EQ(value("FLTMODE4"), 5);
    EXPECT_TRUE(ui.messages(QStringLiteral("error")).isEmpty()) << ui.lines().join(u'|').toStdString();
}

TEST_F(ModeEndToEnd, SwitchPositionFollowsTheModeChannel) {
    // FLTMODE_CH is 8 on the simulated plane: 1700 is the fifth position, 1800 the sixth.
    ASSERT_NO_FATAL_FAILURE(open({QStringLiteral("--rc"), QStringLiteral("8:1700"), QStringLiteral("--rc-after"),
                                  QStringLiteral("4000:8:1800")}));
    ASSERT_EQ(tab->modeChannel(), 8);
    ASSERT_TRUE(waitFor([&] { return tab->currentModeIndex() == 4; }, 5000)) << tab->currentModeIndex();
    EXPECT_EQ(tab->modeChannelPwm(), 1700);
    ASSERT_TRUE(waitFor([&] { return tab->currentModeIndex() == 5; }, 15000)) << tab->currentModeIndex();
    EXPECT_EQ(tab->modeChannelPwm(), 1800);
}

TEST_F(ModeEndToEnd, CopterSimpleModesAreWrittenAsOneMask) {
    ASSERT_NO_FATAL_FAILURE(
        open({QStringLiteral("--params"), QStringLiteral(SKYVANE_SOURCE_DIR "/tests/sim/data/copter_mode_params.csv"),
              QStringLiteral("--vehicle-type"), QStringLiteral("2")}));
    ASSERT_EQ(tab->firmwareType(), FirmwareType::arduCopter);
    EXPECT_TRUE(tab->shouldShowSimpleModes());
    EXPECT_EQ(tab->modeChannel(), 5);
    EXPECT_EQ(tab->simpleMask(), 0);

    // Mode 2 ticked, and Mode 5 while the vehicle has not yet confirmed the first mask: no
    // failure is reported for the first write, which the second replaced.
    tab->setSimpleMode(1, false, true);
    ASSERT_TRUE(waitFor([&] { return value("SIMPLE") == 2; }, 10000)) << value("SIMPLE");
    tab->setSimpleMode(4, false, true);
    EXPECT_EQ(tab->simpleMask(), 18);
    ASSERT_TRUE(waitFor([&] { return value("SIMPLE") == 18; }, 10000)) << value("SIMPLE");
    EXPECT_EQ(value("SUPER_SIMPLE"), 0);
    // Later read-backs do not undo a tick.
    EXPECT_FALSE(waitFor([&] { return tab->simpleMask() != 18 || value("SIMPLE") != 18; }, 1000));
    EXPECT_TRUE(ui.messages(QStringLiteral("error")).isEmpty()) << ui.lines().join(u'|').toStdString();
}

TEST_F(ModeEndToEnd, RefusedSlotKeepsTheVehiclesMode) {
    ASSERT_NO_FATAL_FAILURE(open({QStringLiteral("--read-only-param"), QStringLiteral("FLTMODE2")}));
    ASSERT_EQ(value("FLTMODE2"), kPlaneRtl);

    tab->pickMode(1, kPlaneAuto);
    ASSERT_TRUE(waitFor([&] { return !ui.messages(QStringLiteral("error")).isEmpty(); }, 10000))
        << ui.lines().join(u'|').toStdString();
    EXPECT_EQ(value("FLTMODE2"), kPlaneRtl);
    EXPECT_EQ(slotValue(1), kPlaneRtl);
}

} // namespace
