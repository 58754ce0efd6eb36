// The failsafe tab against the simulated plane over TCP: the plane's own spellings of the
// failsafe names are read, and writes go to them and are read back from the vehicle.

#include "vehicle_link.h"

#include "pages/fc_settings/failsafe_settings_controller.h"
#include "services/telemetry/telemetry_service.h"
#include "support/qt_printers.h"
#include "support/ui_recorder.h"
#include "translations/app_translations.h"

#include <gtest/gtest.h>

namespace {

using e2e::waitFor;

class FailsafeEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(link.open());
        tab = std::make_unique<FailsafeSettingsController>(link.env());
        tab->start(false);
    }
    void TearDown() override {
        if (tab)
            tab->close();
        tab.reset();
        ui.answerOpen(false);
    }
    double value(const char *name) { return link.value(name); }
    ParamField *field(const char *id) { return tab->fields()->field(QLatin1String(id)); }

    e2e::VehicleLink link;
    TelemetryService &telemetry = link.telemetry;
    std::unique_ptr<FailsafeSettingsController> tab;
    testsupport::UiRecorder ui{testsupport::UiRecorder::Host::present};
};

TEST_F(FailsafeEndToEnd, ThePlanesOwnNamesAreShownAndWritten) {
    EXPECT_TRUE(tab->isParametersLoaded());
    EXPECT_EQ(field("gcsFailsafeAction")->name(), QStringLiteral("FS_GCS_ENABL"));
    EXPECT_EQ(field("throttleFailsafeEnable")->name(), QStringLiteral("THR_FAILSAFE"));
    EXPECT_EQ(field("throttleFailsafeValue")->name(), QStringLiteral("THR_FS_VALUE"));
    EXPECT_EQ(field("throttleFailsafeValue")->wholeValue(), qint64(value("THR_FS_VALUE")));
    EXPECT_DOUBLE_EQ(field("longTimeout")->value(), value("FS_LONG_TIMEOUT"));

    // A typed threshold inside the plane's documented range: written and read back.
    const qint64 wanted = field("throttleFailsafeValue")->wholeValue() == 960 ? 970 : 960;
    ASSERT_TRUE(tab->submitText(QStringLiteral("throttleFailsafeValue"), QString::number(wanted)));
    ASSERT_TRUE(waitFor([&] { return value("THR_FS_VALUE") == wanted; }, 10000));
    EXPECT_EQ(field("throttleFailsafeValue")->wholeValue(), wanted);

    // A picked GCS action goes to the plane's spelling too.
    const int action = field("gcsFailsafeAction")->wholeValue() == 1 ? 0 : 1;
    tab->setGcsFailsafeAction(action);
    ASSERT_TRUE(waitFor([&] { return value("FS_GCS_ENABL") == action; }, 10000));
    EXPECT_EQ(field("gcsFailsafeAction")->wholeValue(), action);
    EXPECT_FALSE(telemetry.telemetryData().parameter(QStringLiteral("FS_GCS_ENABLE")).has_value());
    EXPECT_TRUE(ui.toasts.isEmpty());
}

} // namespace
