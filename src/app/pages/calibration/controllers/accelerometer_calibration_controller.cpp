/*
 * Guides the user through the six-position accelerometer calibration, with the vehicle setting the
 * pace. startCalibration resets the state and sends the start command; the vehicle then asks for a
 * position through telemetry, onPosition enables the next step, and nextStep confirms that
 * position back. Status texts end the run through completeCalibration or cancelCalibration.
 * onStart must have connected the telemetry signals before any of these answers can arrive, and
 * onClose disconnects them. A run counter keeps a late result of the start command from touching a
 * newer or cancelled run.
 */
#include "accelerometer_calibration_controller.h"

#include "models/telemetry_data.h"
#include "pages/calibration/calibration_common.h"
#include "services/telemetry/telemetry_service.h"
#include "translations/app_translations.h"
#include "utils/future_util.h"
#include "utils/log_util.h"
#include "utils/ui_util.h"

#include <reactive/service_registry.h>

namespace {
// The texts are translated when the step is built, so the list made in the constructor keeps the
// language of that moment.
AccelCalibrationStep step(int position, const char *titleKey, const char *descKey, const char *image,
                          const char *icon) {
    return {AppTranslations::tr(QString::fromLatin1(titleKey)), AppTranslations::tr(QString::fromLatin1(descKey)),
            QStringLiteral("qrc:/assets/images/calibration/") + QLatin1String(image), QString::fromLatin1(icon),
            position};
}
} // namespace

AccelerometerCalibrationController::AccelerometerCalibrationController(TelemetryService *telemetry)
    : m_telemetry(telemetry ? telemetry : sv::ServiceRegistry::instance().find<TelemetryService>()) {
    // The order matters: getCurrentStepInfo finds position p at index p - 1.
    m_steps = {
        step(1, "page.accelerometer_calibration.step1.title", "page.accelerometer_calibration.step1.desc",
             "accel_level.svg", "horizontal_rule"),
        step(2, "page.accelerometer_calibration.step2.title", "page.accelerometer_calibration.step2.desc",
             "accel_left.svg", "arrow_back"),
        step(3, "page.accelerometer_calibration.step3.title", "page.accelerometer_calibration.step3.desc",
             "accel_right.svg", "arrow_forward"),
        step(4, "page.accelerometer_calibration.step4.title", "page.accelerometer_calibration.step4.desc",
             "accel_nose_down.svg", "arrow_downward"),
        step(5, "page.accelerometer_calibration.step5.title", "page.accelerometer_calibration.step5.desc",
             "accel_nose_up.svg", "arrow_upward"),
        step(6, "page.accelerometer_calibration.step6.title", "page.accelerometer_calibration.step6.desc",
             "accel_back.svg", "flip"),
    };
}

SV_OBSERVABLE_SETTER(AccelerometerCalibrationController, setCalibrating, m_isCalibrating, bool, isCalibratingChanged)
SV_OBSERVABLE_SETTER(AccelerometerCalibrationController, setCurrentPosition, m_currentPosition, int,
                     currentPositionChanged)
SV_OBSERVABLE_SETTER(AccelerometerCalibrationController, setCompleted, m_isCompleted, bool, isCompletedChanged)
SV_OBSERVABLE_SETTER(AccelerometerCalibrationController, setCanProceed, m_canProceed, bool, canProceedChanged)

void AccelerometerCalibrationController::setStatusKey(const char *key) {
    // Signals only when the translated text differs from the one already shown.
    if (m_statusMessage.assign(AppTranslations::tr(QString::fromLatin1(key))))
        emit statusMessageChanged();
}

AccelCalibrationStep AccelerometerCalibrationController::getCurrentStepInfo() const {
    const int p = m_currentPosition;
    // Position 0, meaning the vehicle has not asked for anything yet, falls back to the first
    // step, so callers always get a usable one.
    return p >= 1 && p <= kTotalSteps ? m_steps[p - 1] : m_steps.front();
}

void AccelerometerCalibrationController::onStart() {
    TelemetryData &data = m_telemetry->telemetryData();
    connect(&data, &TelemetryData::statusTextChanged, this, &AccelerometerCalibrationController::onStatusText);
    connect(&data, &TelemetryData::accelCalPositionChanged, this, &AccelerometerCalibrationController::onPosition);
}

void AccelerometerCalibrationController::onClose() {
    // Makes the result of a start command still under way stale, so it cannot change the state
    // after closing.
    ++m_run;
    disconnect(&m_telemetry->telemetryData(), nullptr, this, nullptr);
}

void AccelerometerCalibrationController::startCalibration() {
    // Switched on before the command goes out, because onPosition and onStatusText drop whatever
    // arrives while no calibration is running.
    setCalibrating(true);
    setCurrentPosition(0);
    setStatusKey("page.accelerometer_calibration.status.started");
    setCompleted(false);
    setCanProceed(false);
    // Without this reset, a new run whose first request equals the last position of the previous
    // run would be ignored as a repeat; completeCalibration leaves the old value in place.
    m_lastPosition = 0;
    LogUtil::d(QStringLiteral("所有校准状态已重置"));
    const int run = ++m_run;
    whenFinished(CalibrationCommon::send(*m_telemetry, CalibrationCommand::accelerometerStart), this,
                 [this, run](QFuture<void> f) {
                     // If run 1 is cancelled, the counter moves to 2 and the late result of run 1
                     // ends here, so its failure cannot cancel a run started since.
                     if (run != m_run)
                         return;
                     try {
                         // The future is already finished, so nothing blocks; the call is there to
                         // rethrow an exception from sending, which would otherwise go unnoticed.
                         f.waitForFinished();
                         LogUtil::d(QStringLiteral("已发送加速度计校准命令"));
                     } catch (const std::exception &e) {
                         LogUtil::e(QStringLiteral("发送校准命令失败: ") + CalibrationCommon::errorText(e));
                         if (CalibrationCommon::isUnsupportedLink(e))
                             UiUtil::showErrorSnackBar(CalibrationCommon::errorText(e));
                         // A start command that could not be sent leaves no run to wait for, so
                         // the state goes back to idle.
                         cancelCalibration();
                     }
                 });
}

void AccelerometerCalibrationController::onPosition() {
    if (!m_isCalibrating)
        return;
    const int v = m_telemetry->telemetryData().accelCalPosition();
    if (v <= 0)
        return;
    // A repeated request must not enable the next step again after nextStep has switched it off
    // for that same position.
    if (v == m_lastPosition) {
        LogUtil::d(QStringLiteral("忽略重复的position值: ") + QString::number(v));
        return;
    }
    // Stored before the range check, so an invalid value such as 7 is reported as an error once
    // and then counts as a repeat. The shown position and the button stay as they were.
    m_lastPosition = v;
    LogUtil::d(QStringLiteral("收到加速度计校准位置请求: ") + QString::number(v));
    if (v > kTotalSteps) {
        LogUtil::e(QStringLiteral("收到无效的position值: %1，有效范围为1-6").arg(v));
        return;
    }
    setCurrentPosition(v);
    LogUtil::d(QStringLiteral("更新当前校准位置为: ") + QString::number(v));
    LogUtil::d(QStringLiteral("启用下一步按钮"));
    setCanProceed(true);
    setStatusKey("page.accelerometer_calibration.status.ready_for_next");
}

void AccelerometerCalibrationController::onStatusText() {
    if (!m_isCalibrating)
        return;
    const QString text = m_telemetry->telemetryData().statusText();
    LogUtil::d(QStringLiteral("收到校准消息: ") + text);
    // The phrases are searched for inside the text, so words around them do no harm, but upper and
    // lower case must match. Other texts are only logged.
    if (text.contains(QLatin1String("Calibration successful"))) {
        LogUtil::d(QStringLiteral("加速度计校准完成"));
        completeCalibration();
    } else if (text.contains(QLatin1String("Calibration failed")) ||
               text.contains(QLatin1String("Calibration cancelled"))) {
        LogUtil::d(QStringLiteral("加速度计校准失败"));
        cancelCalibration();
    }
}

void AccelerometerCalibrationController::nextStep() {
    if (!m_canProceed) {
        LogUtil::d(QStringLiteral("当前步骤尚未完成，不能进行下一步"));
        return;
    }
    // Copied before sending, so the log names the position that was confirmed even if the vehicle
    // has asked for another by the time the result arrives.
    const int position = m_currentPosition;
    // Switched off before sending, so a second press cannot confirm the same position twice; the
    // vehicle's next new request switches it on again.
    setCanProceed(false);
    setStatusKey("page.accelerometer_calibration.status.in_progress");
    LogUtil::d(QStringLiteral("重置UI状态并准备发送命令"));
    whenFinished(CalibrationCommon::send(*m_telemetry, CalibrationCommand::accelerometerPosition, position), this,
                 [position](QFuture<void> f) {
                     try {
                         f.waitForFinished();
                         LogUtil::d(QStringLiteral("发送加速度计校准姿态位置命令: %1，对应步骤：%1").arg(position));
                     } catch (const std::exception &e) {
                         LogUtil::e(QStringLiteral("发送姿态位置命令失败: ") + CalibrationCommon::errorText(e));
                         if (CalibrationCommon::isUnsupportedLink(e))
                             UiUtil::showErrorSnackBar(CalibrationCommon::errorText(e));
                     }
                 });
}

void AccelerometerCalibrationController::cancelCalibration() {
    // Also reached from the failure branch of startCalibration and from a failure text, so every
    // way of cancelling makes a pending start result stale.
    ++m_run;
    setCalibrating(false);
    setCurrentPosition(0);
    setStatusKey("page.accelerometer_calibration.status.cancelled");
    setCompleted(false);
    setCanProceed(false);
    m_lastPosition = 0;
}

void AccelerometerCalibrationController::completeCalibration() {
    // Ending the run first makes both telemetry handlers ignore later messages, and the completed
    // flag is set before succeeded is emitted so that its receivers see the final state. The
    // current position is kept, unlike after a cancel.
    setCalibrating(false);
    setStatusKey("page.accelerometer_calibration.status.completed");
    setCompleted(true);
    emit succeeded();
    CalibrationCommon::promptRestart(*m_telemetry, this);
}
