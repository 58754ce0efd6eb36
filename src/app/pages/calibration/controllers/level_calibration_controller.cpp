/*
 * Runs the board-level calibration as a race between three endings: a "Trim OK" status text, a
 * command acknowledgement, and a timeout armed once the send has finished. Whichever comes first
 * clears the calibrating flag, and the handlers of the others test that flag and do nothing. The
 * run counter covers a different case, the answer of a send that belongs to an earlier run or a
 * closed page. onStart must come before startCalibration, since it connects both confirmation
 * signals.
 */
#include "level_calibration_controller.h"

#include "models/telemetry_data.h"
#include "pages/calibration/calibration_common.h"
#include "services/telemetry/telemetry_service.h"
#include "utils/future_util.h"
#include "utils/log_util.h"
#include "utils/ui_util.h"

#include <reactive/service_registry.h>

#include <QRegularExpression>

namespace {
constexpr int kMavResultAccepted = 0;
constexpr int kMavResultInProgress = 5;
} // namespace

std::optional<LevelCalibrationController::Trim> LevelCalibrationController::parseTrim(const QString &text) {
    static const QRegularExpression pattern(
        QStringLiteral(R"(Trim OK: roll=([\-\d\.]+) pitch=([\-\d\.]+) yaw=([\-\d\.]+))"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    auto number = [&m](int group) {
        bool ok = false;
        const double v = m.captured(group).toDouble(&ok);
        return ok ? v : 0.0;
    };
    return Trim{number(1), number(2), number(3)};
}

LevelCalibrationController::LevelCalibrationController(TelemetryService *telemetry)
    : m_telemetry(telemetry ? telemetry : sv::ServiceRegistry::instance().find<TelemetryService>()) {}

SV_OBSERVABLE_SETTER(LevelCalibrationController, setCalibrating, m_isCalibrating, bool, isCalibratingChanged)
SV_OBSERVABLE_SETTER(LevelCalibrationController, setCompleted, m_isCompleted, bool, isCompletedChanged)
SV_OBSERVABLE_SETTER(LevelCalibrationController, setOutcome, m_outcome, Outcome, outcomeChanged)

void LevelCalibrationController::onStart() {
    connect(&m_telemetry->telemetryData(), &TelemetryData::statusTextChanged, this,
            &LevelCalibrationController::onStatusText);
    connect(m_telemetry, &TelemetryService::commandAcknowledged, this, &LevelCalibrationController::onCommandAck);
}

void LevelCalibrationController::onClose() {
    // The timer and the pending send are both disarmed here, so neither can end a run after the
    // page has closed.
    m_timeoutTimer.cancel();
    ++m_run;
    disconnect(&m_telemetry->telemetryData(), nullptr, this, nullptr);
    disconnect(m_telemetry, nullptr, this, nullptr);
}

void LevelCalibrationController::startCalibration() {
    if (m_isCalibrating)
        return;
    if (CalibrationCommon::refuseWhileArmed(m_telemetry->telemetryData()))
        return;
    setCalibrating(true);
    setCompleted(false);
    // Clears the previous ending, so an earlier refusal or timeout is not shown during the new
    // run.
    setOutcome(Outcome::none);
    const int run = ++m_run;
    whenFinished(CalibrationCommon::send(*m_telemetry, CalibrationCommand::boardLevel), this,
                 [this, run](QFuture<void> f) {
                     if (run != m_run)
                         return;
                     try {
                         f.waitForFinished();
                     } catch (const std::exception &e) {
                         LogUtil::e(QStringLiteral("发送校准命令失败: ") + CalibrationCommon::errorText(e));
                         // Only an unsupported link is shown to the user; other send failures are
                         // just logged. In both cases the run ends with the outcome still none, so
                         // it does not count as unconfirmed.
                         if (CalibrationCommon::isUnsupportedLink(e))
                             UiUtil::showErrorSnackBar(CalibrationCommon::errorText(e));
                         cancelCalibration();
                         return;
                     }
                     LogUtil::d(QStringLiteral("已发送水平校准命令"));
                     if (!m_isCalibrating) // confirmed before the request's own completion arrived
                         return;
                     m_timeoutTimer.cancel();
                     // The wait is counted from the end of the send, not from the start of the
                     // run, so a slow link does not use up the confirmation time.
                     m_timeoutTimer = sv::Scheduler::current().singleShot(kConfirmationTimeoutMs, this, [this] {
                         if (!m_isCalibrating)
                             return;
                         LogUtil::w(QStringLiteral("校准超时，未收到飞控确认"));
                         endUnconfirmed(Outcome::noConfirmation);
                     });
                 });
}

void LevelCalibrationController::onStatusText() {
    if (!m_isCalibrating)
        return;
    const QString text = m_telemetry->telemetryData().statusText();
    if (!text.contains(QLatin1String("Trim OK")))
        return;
    // The numbers are optional. A text that contains "Trim OK" but not the full pattern still
    // completes the run and leaves the stored trim untouched.
    if (const std::optional<Trim> trim = parseTrim(text)) {
        m_trim = *trim;
        emit trimChanged();
        LogUtil::d(
            QStringLiteral("校准完成: roll=%1, pitch=%2, yaw=%3").arg(trim->roll).arg(trim->pitch).arg(trim->yaw));
    }
    completeCalibration();
}

void LevelCalibrationController::onCommandAck(int command, int result) {
    // An in-progress result is not an ending, so the run keeps waiting for a final one.
    // Acknowledgements of other commands are ignored.
    if (!m_isCalibrating || command != kPreflightCalibration || result == kMavResultInProgress)
        return;
    if (result == kMavResultAccepted) {
        LogUtil::d(QStringLiteral("飞控已确认水平校准"));
        completeCalibration();
    } else {
        LogUtil::e(QStringLiteral("飞控拒绝水平校准, result=") + QString::number(result));
        endUnconfirmed(Outcome::rejected);
    }
}

void LevelCalibrationController::completeCalibration() {
    m_timeoutTimer.cancel();
    setCalibrating(false);
    setOutcome(Outcome::confirmed);
    setCompleted(true);
    // Comes after all the state changes, so a slot on this signal already sees the run as ended,
    // confirmed and completed.
    emit succeeded();
}

void LevelCalibrationController::endUnconfirmed(Outcome outcome) {
    m_timeoutTimer.cancel();
    setCalibrating(false);
    setCompleted(false);
    setOutcome(outcome);
}

// Leaves the outcome alone: startCalibration has set it to none, so a cancelled run is neither
// confirmed nor unconfirmed.
void LevelCalibrationController::cancelCalibration() {
    m_timeoutTimer.cancel();
    setCalibrating(false);
    setCompleted(false);
}
