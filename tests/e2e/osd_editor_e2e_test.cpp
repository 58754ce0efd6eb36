// The OSD layout editor's writes against the simulated plane over TCP, on its OSD parameter list
// with ALTITUDE stored beyond the analog grid: the element is moved back onto the grid and another
// one switched off; the vehicle then holds the new values.
#include "sim_process.h"

#include "models/telemetry_writer.h"
#include "pages/fc_settings/osd_settings_controller.h"
#include "pages/osd/osd_editor_util.h"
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

TEST(OsdEditorEndToEnd, MovedAndSwitchedElementsAreHeldByTheVehicle) {
    QTemporaryDir dir;
    AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
    StorageUtil::setFilePathOverride(dir.filePath(QStringLiteral("store.ini")));
    testsupport::UiRecorder ui{testsupport::UiRecorder::Host::present};
    ConnectionState state;
    // The writer is handed to the telemetry service, so it is declared first and outlives it.
    TelemetryWriter writer;
    TelemetryService telemetry{writer};
    state.onStart();
    auto service = std::make_unique<ConnectionService>(state, [&telemetry] { return &telemetry; });
    service->onStart();
    SimProcess sim({QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--params"),
                    QStringLiteral(SKYVANE_SOURCE_DIR "/tests/sim/data/osd_edge_params.csv")});
    const int port = sim.waitForPort(QStringLiteral("tcp"));
    ASSERT_GT(port, 0);
    service->updateTcpHost(QStringLiteral("127.0.0.1"));
    service->updateTcpPort(QString::number(port));
    service->connectTcp();
    // The controller is started only once the whole list is in, which is why its parameters are
    // expected to be loaded straight after start().
    ASSERT_TRUE(waitFor([&] { return telemetry.telemetryData().parameterListComplete(); }, 45000));

    OsdSettingsController osd({&telemetry, [&state] { return state.isConnected(); }}, nullptr, [](const QString &) {});
    osd.start(true);
    ASSERT_TRUE(osd.isParametersLoaded());
    // Both items are copies of the state before the edits; the later checks ask the controller for
    // the items again.
    const OsdItem altitude = osd.item(QStringLiteral("ALTITUDE"));
    const OsdItem volt = osd.item(QStringLiteral("BAT_VOLT"));
    ASSERT_TRUE(altitude.valid());
    ASSERT_TRUE(volt.valid());
    // 45 is the stored column that lies beyond the analog grid.
    EXPECT_EQ(altitude.column(), 45);
    // The switch is a toggle, so the element has to start enabled for the write to end at 0.
    ASSERT_TRUE(volt.enabled());

    // Column 20 and row 2 become the parameters OSD1_ALTITUDE_X = 20 and OSD1_ALTITUDE_Y = 2.
    OsdEditorUtil::moveItem(&osd, altitude, 20, 2);
    OsdEditorUtil::toggleItemEnabled(&osd, volt);
    // A parameter that is absent reads as -1, which matches none of the awaited values, so a wait
    // goes on instead of dereferencing nothing.
    const auto value = [&](const char *name) {
        const auto p = telemetry.telemetryData().parameter(QLatin1String(name));
        return p ? p->value() : -1.0;
    };
    // The two coordinates are separate parameters, so the wait ends only when both hold their new
    // values.
    EXPECT_TRUE(waitFor([&] { return value("OSD1_ALTITUDE_X") == 20 && value("OSD1_ALTITUDE_Y") == 2; }, 10000))
        << value("OSD1_ALTITUDE_X") << "," << value("OSD1_ALTITUDE_Y");
    EXPECT_TRUE(waitFor([&] { return value("OSD1_BAT_VOLT_EN") == 0; }, 10000));
    // The controller's elements follow the vehicle's answers.
    EXPECT_TRUE(waitFor([&] { return osd.item(QStringLiteral("ALTITUDE")).column() == 20; }, 5000));
    EXPECT_FALSE(osd.item(QStringLiteral("BAT_VOLT")).enabled());
    EXPECT_EQ(ui.kinds().filter(QStringLiteral("error")), QStringList());

    // The controller is closed before the link goes down, and the wait lets the disconnection be
    // processed while the state and telemetry still exist.
    osd.close();
    service->disconnect();
    waitFor([&] { return !state.isConnected(); }, 5000);
    StorageUtil::setFilePathOverride(QString());
}

} // namespace
