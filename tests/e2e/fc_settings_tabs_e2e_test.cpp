// The serial ports and takeoff tabs of the flight-controller settings page against the simulated
// plane over TCP: a protocol choice and a takeoff altitude the vehicle confirms, and a takeoff
// value the vehicle will not change.

#include "vehicle_link.h"

#include "pages/fc_settings/fc_settings_controller.h"
#include "pages/fc_settings/serial_settings_controller.h"
#include "pages/fc_settings/throw_settings_controller.h"
#include "services/telemetry/telemetry_service.h"
#include "support/log_capture.h"
#include "support/ui_recorder.h"
#include "translations/app_translations.h"
#include "utils/number_format_util.h"

#include <gtest/gtest.h>

namespace {

using e2e::waitFor;

// Opens the link and the settings page for both tests. Tabs are looked up through the page at each
// call instead of being stored, and they belong to the page, so they are valid only until
// TearDown() resets it.
class FcTabsEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        // TKOFF_DIST is refused by the vehicle while TKOFF_ALT stays writable, so one set-up
        // serves both the accepted and the refused takeoff edit.
        ASSERT_TRUE(link.open({QStringLiteral("--read-only-param"), QStringLiteral("TKOFF_DIST")}));
        page = std::make_unique<FcSettingsController>(link.env());
        page->onInit();
    }
    // The page is closed before it is destroyed, and it is null if the link did not open. Open
    // questions are answered with no at the end.
    void TearDown() override {
        if (page)
            page->onClose();
        page.reset();
        ui.answerOpen(false);
    }
    double value(const char *name) { return link.value(name); }
    // Gives null if the page holds another type of tab, which is why the first test asserts both
    // tabs before using them.
    SerialSettingsController *serial() {
        return qobject_cast<SerialSettingsController *>(page->tab(FcSettingsController::Serial));
    }
    ThrowSettingsController *takeoff() {
        return qobject_cast<ThrowSettingsController *>(page->tab(FcSettingsController::Throw));
    }

    e2e::VehicleLink link;
    TelemetryService &telemetry = link.telemetry;
    std::unique_ptr<FcSettingsController> page;
    testsupport::UiRecorder ui{testsupport::UiRecorder::Host::present};
};

TEST_F(FcTabsEndToEnd, ProtocolChoiceAndTakeoffAltitudeReachTheVehicle) {
    ASSERT_TRUE(serial());
    ASSERT_TRUE(takeoff());
    EXPECT_FALSE(takeoff()->loading()); // the list was complete: nothing to ask for

    // SERIAL2: MAVLink2 on the simulated plane; pick GPS (or back to MAVLink2).
    auto *port2 = qobject_cast<SerialPortSetting *>(serial()->ports().at(1));
    // Picks a value other than the current one, 5 becoming 2 and anything else 5, so that the wait
    // cannot pass without a write.
    const qint64 wanted = value("SERIAL2_PROTOCOL") == 5 ? 2 : 5;
    // The argument is a position in protocolCodes(), not the protocol number itself, so the wanted
    // code is looked up first.
    port2->chooseProtocol(int(SerialSettingsController::protocolCodes().indexOf(wanted)));
    ASSERT_TRUE(waitFor([&] { return value("SERIAL2_PROTOCOL") == wanted; }, 5000));
    // The vehicle's value is awaited first; the port's displayed index may follow a little later
    // and gets its own wait.
    EXPECT_TRUE(waitFor(
        [&] { return port2->protocolIndex() == SerialSettingsController::protocolCodes().indexOf(wanted); }, 2000));

    // TKOFF_ALT typed and submitted.
    const double alt = value("TKOFF_ALT") == 60 ? 70 : 60;
    ParamField *field = takeoff()->fields()->field(QStringLiteral("TKOFF_ALT"));
    // True means only that the text was accepted for writing. The refused value in the next test
    // also returns true here, and its failure arrives later.
    ASSERT_TRUE(takeoff()->submit(QStringLiteral("TKOFF_ALT"), QString::number(alt)));
    // Both conditions are needed: the field's text is compared next, so the write must have ended
    // as well as the value arrived.
    ASSERT_TRUE(waitFor([&] { return value("TKOFF_ALT") == alt && !field->writing(); }, 5000));
    // The field shows a whole number with one decimal, so 60 reads "60.0".
    EXPECT_EQ(field->text(), QString::number(alt) + QStringLiteral(".0"));
    EXPECT_EQ(takeoff()->parameter(QStringLiteral("TKOFF_ALT"))->value(), alt);
    EXPECT_TRUE(ui.messages(QStringLiteral("error")).isEmpty()) << ui.lines().join(u'|').toStdString();
}

TEST_F(FcTabsEndToEnd, RefusedTakeoffValueShowsTheVehicleValueAgain) {
    // The capture starts before the write so that the failure record below is caught.
    testsupport::LogCapture log;
    const double before = value("TKOFF_DIST");
    ParamField *field = takeoff()->fields()->field(QStringLiteral("TKOFF_DIST"));
    // Leaves the field as if the user were still typing in it, which shows that a refusal replaces
    // even text under edit with the vehicle's value.
    field->setEditing(true);
    field->setText(QStringLiteral("123"));
    ASSERT_TRUE(takeoff()->submit(QStringLiteral("TKOFF_DIST"), QStringLiteral("123")));
    ASSERT_TRUE(waitFor([&] { return !ui.messages(QStringLiteral("error")).isEmpty(); }, 8000));
    EXPECT_EQ(value("TKOFF_DIST"), before);
    EXPECT_EQ(field->text(), NumberFormatUtil::shortest(before));
    // One failed write must leave exactly one record, so logging it twice would fail here.
    EXPECT_EQ(log.records.filter(QStringLiteral("更新参数失败: ")).size(), 1) << log.records.join(u'|').toStdString();
}

} // namespace
