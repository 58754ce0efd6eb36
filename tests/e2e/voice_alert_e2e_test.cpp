#include "sim_process.h"

#include "services/connection/connection_service.h"
#include "services/telemetry/telemetry_service.h"
#include "services/voice/voice_service.h"
#include "states/app_state.h"
#include "states/connection_state.h"
#include "support/qt_printers.h"
#include "translations/app_translations.h"
#include "utils/storage_util.h"

#include <speech/fake_speech_engine.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using e2e::SimProcess;
using e2e::waitFor;

// A custom alert on the cell voltage, below a threshold just under the simulated pack's voltage
// when the link comes up: silent at first, spoken once the pack has drained past it.
TEST(VoiceAlertEndToEnd, CellVoltageAlertIsSpokenAsThePackDrains) {
    QTemporaryDir dir;
    StorageUtil::setFilePathOverride(dir.filePath(QStringLiteral("store.ini")));
    AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
    auto appState = AppState::createForTest();
    ConnectionState state;
    state.onStart();
    TelemetryService telemetry;
    ConnectionService connection(state, [&telemetry] { return &telemetry; });
    connection.onStart();
    sv::FakeSpeechEngine *engine = nullptr;
    VoiceService voice(
        *appState, [&telemetry] { return &telemetry.telemetryData(); },
        [&engine] {
            auto e = std::make_unique<sv::FakeSpeechEngine>();
            engine = e.get();
            return e;
        });
    voice.onStart();

    SimProcess sim({QStringLiteral("--tcp"), QStringLiteral("0")});
    const int port = sim.waitForPort(QStringLiteral("tcp"));
    ASSERT_GT(port, 0);
    connection.updateTcpHost(QStringLiteral("127.0.0.1"));
    connection.updateTcpPort(QString::number(port));
    connection.connectTcp();
    const TelemetryData &data = telemetry.telemetryData();
    ASSERT_TRUE(waitFor([&] { return data.cellVoltage() > 3.0; }, 20000)) << data.cellVoltage();

    // The pack loses about 0.4 mV per cell each second.
    const double start = data.cellVoltage();
    CustomAlert alert;
    alert.name = QStringLiteral("Low cell");
    alert.parameter = QStringLiteral("CELL");
    alert.type = CustomAlertType::lessThan;
    alert.threshold = start - 0.0008;
    alert.message = QStringLiteral("Cell low: {value}");
    appState->addCustomAlert(alert);
    engine->clear();

    ASSERT_TRUE(waitFor([&] { return !engine->spoken().isEmpty(); }, 20000)) << "cell voltage " << data.cellVoltage();
    EXPECT_LT(data.cellVoltage(), alert.threshold);
    EXPECT_EQ(engine->spoken().first(),
              QStringLiteral("Cell low: %1").arg(VoiceService::formatValue(data.cellVoltage())))
        << engine->spoken().join('|').toStdString();
    // Once per alert interval (30 s by default), not once per update.
    EXPECT_EQ(engine->spoken().size(), 1);

    connection.disconnect();
    EXPECT_TRUE(waitFor([&] { return !state.isConnected(); }, 5000));
    StorageUtil::setFilePathOverride(QString());
}

} // namespace
