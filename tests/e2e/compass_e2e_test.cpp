// The compass page's controller against the simulated vehicle over TCP: detection from the real
// parameter list, then a whole onboard calibration of both compasses up to acceptance and the
// restart prompt.

#include "sim_process.h"

#include "pages/calibration/compass/compass_calibration_controller.h"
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

// Without a fixture, this one body connects, detects, calibrates, accepts, answers the restart
// prompt and shuts down. Each stage relies on the one before it. The service is held by pointer so
// that it can be destroyed at a chosen point at the end.
TEST(CompassEndToEnd, CalibrationRunsToAcceptanceAndTheRestartPrompt) {
    AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
    QTemporaryDir dir;
    StorageUtil::setFilePathOverride(dir.filePath(QStringLiteral("store.ini")));
    ConnectionState state;
    state.onStart();
    TelemetryService telemetry;
    // The lambda hands out the address of the local telemetry object, which is declared earlier
    // and therefore outlives the service.
    auto service = std::make_unique<ConnectionService>(state, [&telemetry] { return &telemetry; });
    service->onStart(); // its frames go out through this link

    // The 3000 given for the calibration time has to stay well below the 15000 ms wait for the
    // accept button.
    SimProcess sim(
        {QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--compass-cal-ms"), QStringLiteral("3000")});
    const int port = sim.waitForPort(QStringLiteral("tcp"));
    ASSERT_GT(port, 0);
    service->updateTcpHost(QStringLiteral("127.0.0.1"));
    service->updateTcpPort(QString::number(port));
    service->connectTcp();
    TelemetryData &data = telemetry.telemetryData();
    // Detection is checked right after onStart() with no further wait, so the parameter list must
    // be complete before the controller is created.
    ASSERT_TRUE(waitFor([&] { return data.parameterListComplete(); }, 45000)) << data.parameters().size();

    testsupport::UiRecorder ui(testsupport::UiRecorder::Host::present);

    CompassCalibrationController::Environment env;
    env.telemetry = &telemetry;
    // currentConnection() is tested for null before use. The lambda refers to the local service
    // pointer, so the controller has to be closed before the service is reset.
    env.isLinkUp = [&] { return service->currentConnection() && service->currentConnection()->isConnected(); };
    CompassCalibrationController controller(env);
    controller.onStart();

    // The simulated vehicle's two compasses.
    ASSERT_TRUE(controller.detectionComplete());
    // This has to be an ASSERT, because elements 0 and 1 are indexed next and a shorter list would
    // be read past its end.
    ASSERT_EQ(controller.detectedCompasses().size(), 2);
    EXPECT_EQ(controller.detectedCompasses()[0].type, QStringLiteral("QMC5883L"));
    EXPECT_TRUE(controller.detectedCompasses()[0].isExternal);
    EXPECT_EQ(controller.detectedCompasses()[1].type, QStringLiteral("AK09916"));
    EXPECT_TRUE(controller.compass2Visible());
    // An empty result means that validation has nothing to object to, so calibration can start
    // from this configuration.
    EXPECT_TRUE(controller.validateCompassConfiguration().isEmpty());

    controller.startCalibration();
    // Reaching the second step is awaited separately from the accept button, so a failure tells
    // whether the calibration did not get going or did not finish.
    ASSERT_TRUE(waitFor([&] { return controller.calStatus() == CompassCalStatus::runningStepTwo; }, 10000));
    ASSERT_TRUE(waitFor([&] { return controller.showAcceptButton(); }, 15000))
        << controller.statusMessage().toStdString();
    EXPECT_EQ(controller.compass1Progress(), 100);
    EXPECT_EQ(controller.compass2Progress(), 100);
    // The results are copied into a QStringList to use filter(). Two matching lines are expected,
    // one for each compass.
    const QStringList lines(controller.calibrationResults().begin(), controller.calibrationResults().end());
    EXPECT_EQ(lines.filter(QStringLiteral("Status: Success")).size(), 2);

    controller.acceptCalibration();
    // The restart question marks the end of acceptance, so the final status is checked only once
    // it has appeared.
    ASSERT_TRUE(waitFor([&] { return !ui.questions.isEmpty(); }, 5000));
    EXPECT_EQ(controller.calStatus(), CompassCalStatus::success);
    EXPECT_TRUE(controller.calibrationCompleted());
    // The vehicle stores the new offsets; the page follows the parameter list.
    EXPECT_TRUE(waitFor([&] { return controller.compass1OffsetX() == 48; }, 5000)) << controller.compass1OffsetX();

    ui.answer(true);
    EXPECT_TRUE(waitFor([&] { return ui.messages().contains(QStringLiteral("Rebooting autopilot...")); }, 5000))
        << ui.messages().join(QStringLiteral(" | ")).toStdString();

    // The controller is closed while the service still exists, then the link is dropped and the
    // state given time to follow, and only then is the service destroyed.
    controller.onClose();
    service->disconnect();
    waitFor([&] { return !state.isConnected(); }, 5000);
    service.reset();
    StorageUtil::setFilePathOverride(QString());
}

} // namespace
