// The accelerometer, level and radio calibration controllers against the simulated vehicle over
// TCP: the vehicle leads the six positions and reports success, confirms the level trim, and holds
// the radio ranges written to it.

#include "sim_process.h"

#include "pages/calibration/controllers/accelerometer_calibration_controller.h"
#include "pages/calibration/controllers/level_calibration_controller.h"
#include "pages/calibration/controllers/rc_calibration_controller.h"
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

// A connected link to a simulated vehicle with its parameter list loaded, and the prompts seen.
class CalibrationEndToEnd : public ::testing::Test {
protected:
    // Call this first in a test. It sets the locale and the settings file, creates the service,
    // starts the simulator, connects to it and waits for the parameter list. The controllers are
    // built after it returns and so start with the full list. extraArgs are added to the
    // simulator's command line.
    void connect(const QStringList &extraArgs = {}) {
        // The tests compare English texts such as "Rebooting autopilot...", so the locale is fixed
        // here.
        AppTranslations::instance().setLocaleName(QStringLiteral("en_US"));
        // The override is in place before the service exists, so settings written during the test
        // land in the temporary directory.
        StorageUtil::setFilePathOverride(dir.filePath(QStringLiteral("store.ini")));
        state.onStart();
        service = std::make_unique<ConnectionService>(state, [this] { return &telemetry; });
        service->onStart(); // its frames go out through this link
        // Port 0 asks for any free port, so parallel runs do not collide. The number really in use
        // is read back with waitForPort() and must be above 0 before connecting.
        sim = std::make_unique<SimProcess>(QStringList{QStringLiteral("--tcp"), QStringLiteral("0")} + extraArgs);
        const int port = sim->waitForPort(QStringLiteral("tcp"));
        ASSERT_GT(port, 0);
        service->updateTcpHost(QStringLiteral("127.0.0.1"));
        service->updateTcpPort(QString::number(port));
        service->connectTcp();
        ASSERT_TRUE(waitFor([&] { return telemetry.telemetryData().parameterListComplete(); }, 45000));
        // The recorder is created last, so prompts raised while connecting are not counted in a
        // test's checks.
        ui = std::make_unique<testsupport::UiRecorder>(testsupport::UiRecorder::Host::present);
    }
    // The link is closed and the state given up to 5 s to drop before the service is destroyed.
    // The result of that wait is ignored, so a slow disconnect does not fail the test. The service
    // is null if connect() was never reached.
    void TearDown() override {
        ui.reset();
        if (service) {
            service->disconnect();
            waitFor([&] { return !state.isConnected(); }, 5000);
            service.reset();
        }
        StorageUtil::setFilePathOverride(QString());
    }
    void answer(bool yes) { ui->answer(yes); }

    // Members are destroyed in reverse order, so state and telemetry outlive the service that
    // refers to them, and the simulator is still there while TearDown() disconnects. Keep this
    // order when adding members.
    QTemporaryDir dir;
    ConnectionState state;
    TelemetryService telemetry;
    std::unique_ptr<ConnectionService> service;
    std::unique_ptr<SimProcess> sim;
    std::unique_ptr<testsupport::UiRecorder> ui;
};

TEST_F(CalibrationEndToEnd, AccelerometerSixPositionsThenRestart) {
    connect();
    AccelerometerCalibrationController ctl(&telemetry);
    ctl.onStart();
    ctl.startCalibration();
    // Positions count from 1 to 6. Each nextStep() must wait for canProceed(), which shows that
    // the vehicle has asked for that position; the sixth call leads to completion.
    for (int p = 1; p <= 6; ++p) {
        ASSERT_TRUE(waitFor([&] { return ctl.canProceed(); }, 5000)) << p;
        EXPECT_EQ(ctl.currentPosition(), p);
        ctl.nextStep();
    }
    ASSERT_TRUE(waitFor([&] { return ctl.isCompleted(); }, 5000)) << ctl.statusMessage().toStdString();
    // The position stays on the last one after completion and does not run on to 7.
    EXPECT_EQ(ctl.currentPosition(), 6);
    // The restart question may come slightly after completion, so it is awaited before it is
    // answered.
    ASSERT_TRUE(waitFor([&] { return !ui->questions.isEmpty(); }, 2000));
    answer(true);
    EXPECT_TRUE(waitFor([&] { return ui->messages().contains(QStringLiteral("Rebooting autopilot...")); }, 5000))
        << ui->messages().join(QStringLiteral(" | ")).toStdString();
    ctl.onClose();
}

TEST_F(CalibrationEndToEnd, LevelIsConfirmedByTheVehicle) {
    connect();
    LevelCalibrationController ctl(&telemetry);
    ctl.onStart();
    ctl.startCalibration();
    ASSERT_TRUE(waitFor([&] { return ctl.isCompleted(); }, 5000));
    EXPECT_EQ(ctl.outcome(), LevelCalibrationController::Outcome::confirmed);
    // The outcome alone would not show that the trim values arrived, so both angles are compared
    // as well.
    EXPECT_DOUBLE_EQ(ctl.roll(), 0.45);
    EXPECT_DOUBLE_EQ(ctl.pitch(), -1.2);
    // A second run right away: the same trim text is not delivered again, the ACK confirms it.
    ctl.startCalibration();
    ASSERT_TRUE(waitFor([&] { return ctl.isCompleted(); }, 5000));
    EXPECT_EQ(ctl.outcome(), LevelCalibrationController::Outcome::confirmed);
    ctl.onClose();
}

TEST_F(CalibrationEndToEnd, RadioRangesAreWrittenAndHeldByTheVehicle) {
    // The sweep moves four channels, the same four that the range checks below go through.
    connect({QStringLiteral("--rc-sweep"), QStringLiteral("4")});
    RCCalibrationController ctl(&telemetry);
    ctl.onStart();
    // The simulated plane's RCMAP_ROLL .. RCMAP_YAW.
    EXPECT_EQ(ctl.rollChannel(), 1);
    EXPECT_EQ(ctl.pitchChannel(), 2);
    EXPECT_EQ(ctl.throttleChannel(), 3);
    EXPECT_EQ(ctl.yawChannel(), 4);
    ctl.startCalibration();
    // Calibration starts behind two prompts: a question that must be answered yes, then an
    // information dialog that must be closed.
    ASSERT_TRUE(waitFor([&] { return !ui->questions.isEmpty(); }, 2000));
    answer(true);
    ASSERT_TRUE(waitFor([&] { return ctl.infoDialogOpen(); }, 2000));
    ctl.closeInfoDialog();
    // True once all four channels have been seen near both ends. A channel at 1050 to 1950 passes,
    // while one at 1050 to 1850 keeps the wait going.
    auto swept = [&] {
        for (int i = 0; i < 4; ++i)
            if (ctl.channelMin(i) > 1100 || ctl.channelMax(i) < 1900)
                return false;
        return true;
    };
    ASSERT_TRUE(waitFor(swept, 8000));
    ctl.completeCalibration();
    ctl.closeInfoDialog();
    // Waits for the trim step to end in whichever way, so that a failure shows up in the next
    // check with its status message and not as a bare timeout.
    ASSERT_TRUE(
        waitFor([&] { return ctl.currentStep() != RCCalibrationController::RCCalibrationStep::settingTrim; }, 30000));
    EXPECT_EQ(ctl.currentStep(), RCCalibrationController::RCCalibrationStep::completed)
        << ctl.statusMessage().toStdString();
    // The vehicle's read-back answers carry what was written.
    const TelemetryData &data = telemetry.telemetryData();
    // Parameter names count channels from 1 and the controller from 0: n = 3 compares RC3_MIN with
    // channelMin(2).
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        const int i = n - 1;
        // Builds the name from channel and suffix, so n = 2 with "MAX" reads RC2_MAX. The value is
        // dereferenced without a check, so the parameter must be in the loaded list.
        auto held = [&](const char *suffix) {
            return data.parameter(QStringLiteral("RC%1_%2").arg(n).arg(QLatin1String(suffix)))->value();
        };
        EXPECT_TRUE(waitFor([&] { return held("MIN") == ctl.channelMin(i); }, 3000)) << held("MIN");
        EXPECT_EQ(held("MAX"), ctl.channelMax(i));
        EXPECT_EQ(held("TRIM"), ctl.channelTrim(i));
        // Equality alone would also hold if both sides had kept a narrow range, so the limits
        // themselves are checked too.
        EXPECT_LT(held("MIN"), 1100);
        EXPECT_GT(held("MAX"), 1900);
    }
    // Channels that did not move keep the vehicle's values.
    EXPECT_EQ(data.parameter(QStringLiteral("RC5_MIN"))->value(), 1000);
    ctl.onClose();
}

} // namespace
