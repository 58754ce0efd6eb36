// The servo outputs and OSD tabs of the settings page against the simulated plane over TCP:
// edits the vehicle confirms and reports back, and a servo function it will not change.

#include "vehicle_link.h"

#include "pages/fc_settings/fc_settings_controller.h"
#include "pages/fc_settings/osd_settings_controller.h"
#include "pages/fc_settings/servo_settings_controller.h"
#include "services/telemetry/telemetry_service.h"
#include "support/qt_printers.h"
#include "support/ui_recorder.h"
#include "translations/app_translations.h"
#include "utils/future_util.h"

#include <gtest/gtest.h>

namespace {

using e2e::waitFor;

// Opens the link and the whole settings page, then takes two tabs from it. The tests edit through
// a tab and compare with value(), which reads through the link, so a tab that merely shows its own
// input does not pass.
class ServoOsdEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // Only SERVO1_FUNCTION is made read-only, for the refusal test. The other outputs stay
        // writable, so edits to them can succeed in the same set-up.
        ASSERT_TRUE(link.open({QStringLiteral("--read-only-param"), QStringLiteral("SERVO1_FUNCTION")}));
        page = std::make_unique<FcSettingsController>(link.env());
        page->onInit();
        // qobject_cast gives null if the page returns a tab of another type; the ASSERT below
        // stops the test before such a pointer is used.
        servo = qobject_cast<ServoSettingsController *>(page->tab(FcSettingsController::Servo));
        osd = qobject_cast<OsdSettingsController *>(page->tab(FcSettingsController::Osd));
        ASSERT_TRUE(servo && osd);
    }
    // The page is null if the link failed to open, since SetUp() then returns early. Questions
    // still open are answered with no once the page is gone.
    void TearDown() override {
        if (page)
            page->onClose();
        page.reset();
        ui.answerOpen(false);
    }
    double value(const char *name) { return link.value(name); }
    // Waits for the future, then waits on a condition that is never true, which gives follow-up
    // work another 50 ms to run. The future is returned so that the caller can look at its
    // exception. It uses EXPECT because ASSERT needs a function returning void.
    template <typename T>
    QFuture<T> finish(QFuture<T> f, int ms = 20000) {
        EXPECT_TRUE(waitFor([&] { return f.isFinished(); }, ms));
        waitFor([] { return false; }, 50);
        return f;
    }

    e2e::VehicleLink link;
    TelemetryService &telemetry = link.telemetry;
    std::unique_ptr<FcSettingsController> page;
    // Both tabs are borrowed from the page and must not be used after page.reset().
    ServoSettingsController *servo = nullptr;
    OsdSettingsController *osd = nullptr;
    testsupport::UiRecorder ui{testsupport::UiRecorder::Host::present};
};

TEST_F(ServoOsdEndToEnd, ServoEditsAreReadBackFromTheVehicle) {
    EXPECT_EQ(servo->servoCount(), 16);
    // Output 5 to a motor through the search.
    ServoOutput *five = servo->output(5);
    five->toggleSearch();
    five->setSearchText(QStringLiteral("motor"));
    // The choice is made by row, not by function code, so code 36 is turned into its row after the
    // search text has been set.
    five->chooseFunctionRow(five->functions()->rowOf(36)); // Motor4
    ASSERT_TRUE(waitFor([&] { return value("SERVO5_FUNCTION") == 36; }, 5000));
    EXPECT_EQ(five->functionName(), "Motor4");
    // Choosing a function does not close the search.
    EXPECT_TRUE(five->searchOpen());

    // Output 2 reversed.
    const int reversed = servo->output(2)->reversed() == 1 ? 0 : 1;
    servo->output(2)->chooseReversed(reversed);
    ASSERT_TRUE(waitFor([&] { return value("SERVO2_REVERSED") == reversed; }, 5000));
    EXPECT_EQ(servo->output(2)->reversed(), reversed);

    // SERVO3_MAX typed in.
    const double max = value("SERVO3_MAX") == 1950 ? 1900 : 1950;
    servo->output(3)->submitNumber(ServoOutput::Max, QString::number(max));
    ASSERT_TRUE(waitFor([&] { return value("SERVO3_MAX") == max; }, 5000));
    EXPECT_EQ(servo->output(3)->maxText(), QString::number(max));
    EXPECT_TRUE(ui.messages(QStringLiteral("error")).isEmpty()) << ui.lines().join('|').toStdString();
}

TEST_F(ServoOsdEndToEnd, ARefusedServoFunctionIsShownAndTheOldOneStays) {
    const double before = value("SERVO1_FUNCTION");
    const QString name = servo->output(1)->functionName();
    // The requested function always differs from the current one: 19 becomes 21, anything else
    // becomes 19. The tab is called directly to get the future of the write.
    QFuture<void> w = finish(servo->updateParameter(QStringLiteral("SERVO1_FUNCTION"), before == 19 ? 21 : 19));
    EXPECT_TRUE(futureException(w));
    // Exactly one message is expected, so a refusal reported twice would fail here.
    ASSERT_EQ(ui.kinds(), QStringList{"error"});
    EXPECT_TRUE(ui.messages().first().startsWith(QStringLiteral("Failed to update parameter")))
        << ui.messages().first().toStdString();
    EXPECT_EQ(value("SERVO1_FUNCTION"), before);
    EXPECT_EQ(servo->output(1)->functionName(), name);
}

TEST_F(ServoOsdEndToEnd, OsdEditsAreReadBackFromTheVehicle) {
    EXPECT_GT(osd->osdItems().size(), 0);
    EXPECT_TRUE(osd->hasParameter(QStringLiteral("OSD_UNITS")));
    const double units = value("OSD_UNITS") == 1 ? 2 : 1;
    // The end of the write and the value read back are separate events, so the tab's own copy is
    // polled after the future has finished.
    finish(osd->updateParameter(QStringLiteral("OSD_UNITS"), units));
    ASSERT_TRUE(waitFor([&] { return osd->getParameter(QStringLiteral("OSD_UNITS"))->value() == units; }, 5000));
    const double nsat = value("OSD_W_NSAT") == 6 ? 7 : 6;
    finish(osd->updateParameter(QStringLiteral("OSD_W_NSAT"), nsat));
    ASSERT_TRUE(waitFor([&] { return osd->getParameter(QStringLiteral("OSD_W_NSAT"))->value() == nsat; }, 5000));
    // The futures' exceptions are not looked at in this test; a refused write would show in the
    // waits above or in this message.
    EXPECT_TRUE(osd->errorMessage().isEmpty()) << osd->errorMessage().toStdString();
    EXPECT_FALSE(osd->isLoading());
}

} // namespace
