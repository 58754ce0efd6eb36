// The failsafe tab against the simulated plane over TCP: the plane's own spellings of the
// failsafe names are read, and writes go to them and are read back from the vehicle.

#include "sim_process.h"

#include "models/telemetry_writer.h"
#include "pages/fc_settings/failsafe_settings_controller.h"
#include "services/connection/connection_service.h"
#include "services/telemetry/telemetry_service.h"
#include "states/connection_state.h"
#include "support/qt_printers.h"
#include "support/ui_recorder.h"
#include "translations/app_translations.h"
#include "utils/storage_util.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using e2e::SimProcess;
using e2e::waitFor;

class FailsafeEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
        StorageUtil::setFilePathOverride(dir.filePath(QStringLiteral("store.ini")));
        state.onStart();
        service = std::make_unique<ConnectionService>(state, [this] { return &telemetry; });
        service->onStart();
        sim = std::make_unique<SimProcess>(QStringList{QStringLiteral("--tcp"), QStringLiteral("0")});
        const int port = sim->waitForPort(QStringLiteral("tcp"));
        ASSERT_GT(port, 0);
        service->updateTcpHost(QStringLiteral("127.0.0.1"));
        service->updateTcpPort(QString::number(port));
        service->connectTcp();
        ASSERT_TRUE(waitFor([&] { return telemetry.telemetryData().parameterListComplete(); }, 45000));
        tab = std::make_unique<FailsafeSettingsController>(
            ParamFieldEnv{&telemetry, [this] { return state.isConnected(); }});
        tab->start(false);
    }
    void TearDown() override {
        if (tab)
            tab->close();
        tab.reset();
        ui.answerOpen(false);
        if (service) {
            service->disconnect();
            waitFor([&] { return !state.isConnected(); }, 5000);
            service.reset();
        }
        StorageUtil::setFilePathOverride(QString());
    }
    double value(const char *name) { return telemetry.telemetryData().parameter(QLatin1String(name))->value(); }
    ParamField *field(const char *id) { return tab->fields()->field(QLatin1String(id)); }

    QTemporaryDir dir;
    ConnectionState state;
    TelemetryWriter writer;
    TelemetryService telemetry{writer};
    std::unique_ptr<ConnectionService> service;
    std::unique_ptr<SimProcess> sim;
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
