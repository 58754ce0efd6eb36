/*
 * Ties each calibration command to a vehicle operation, sends it only over a link that supports
 * that operation, and holds the checks and prompts around it. send() turns a refusal into a failed
 * future, so callers handle it on the same path as a command that failed. promptRestart() builds
 * on send() but reports its ending as a value, not as an exception.
 */
#include "calibration_common.h"

#include "models/telemetry_data.h"
#include "services/telemetry/telemetry_service.h"
#include "translations/app_translations.h"
#include "utils/future_util.h"
#include "utils/log_util.h"
#include "utils/ui_util.h"

namespace CalibrationCommon {

// There is no default case, so a compiler can warn about an enumerator left out. A new command
// needs a case here and another in send().
VehicleOperation::Operation operationOf(CalibrationCommand command) {
    switch (command) {
        case CalibrationCommand::accelerometerStart: return VehicleOperation::AccelerometerCalibrationStart;
        case CalibrationCommand::accelerometerPosition: return VehicleOperation::AccelerometerCalibrationPosition;
        case CalibrationCommand::boardLevel: return VehicleOperation::LevelCalibration;
        case CalibrationCommand::airspeed: return VehicleOperation::AirspeedCalibration;
        case CalibrationCommand::compassStart: return VehicleOperation::CompassCalibrationStart;
        case CalibrationCommand::compassAccept: return VehicleOperation::CompassCalibrationAccept;
        case CalibrationCommand::compassCancel: return VehicleOperation::CompassCalibrationCancel;
        case CalibrationCommand::reboot: return VehicleOperation::Reboot;
    }
    // Reached only by a value that is none of the enumerators.
    return VehicleOperation::Reboot;
}

bool linkCarries(const TelemetryService &telemetry, CalibrationCommand command) {
    return telemetry.supports(operationOf(command));
}

QString currentProtocol(const TelemetryService &telemetry) {
    const ProtocolAdapter *adapter = telemetry.currentAdapter();
    return adapter ? adapter->protocolName() : QString();
}

namespace {

// The placeholder is filled after translation, so each language can put the protocol name where it
// fits. The text shows it in capitals ("msp" becomes "MSP"), while the exception keeps the name as
// given.
QFuture<void> refuse(const QString &protocol) {
    const QString text = protocol.isEmpty()
                             ? AppTranslations::tr(QStringLiteral("page.fc_calibration.no_link"))
                             : AppTranslations::tr(QStringLiteral("page.fc_calibration.link_unsupported"))
                                   .replace(QStringLiteral("@protocol"), protocol.toUpper());
    LogUtil::w(QStringLiteral("校准命令未发送: ") + text);
    return QtFuture::makeExceptionalFuture<void>(CalibrationLinkUnsupported(protocol, text));
}

} // namespace

QFuture<void> send(TelemetryService &telemetry, CalibrationCommand command, int position) {
    // Read before the support check so that a refusal can name the link it is about.
    const QString protocol = currentProtocol(telemetry);
    if (!linkCarries(telemetry, command))
        return refuse(protocol);
    switch (command) {
        case CalibrationCommand::accelerometerStart: return telemetry.startAccelerometerCalibration();
        case CalibrationCommand::accelerometerPosition: return telemetry.sendAccelCalPosition(position);
        case CalibrationCommand::boardLevel: return telemetry.startBoardLevelCalibration();
        case CalibrationCommand::airspeed: return telemetry.startAirspeedCalibration();
        case CalibrationCommand::compassStart: return telemetry.startCompassCalibration();
        case CalibrationCommand::compassAccept: return telemetry.acceptCompassCalibration();
        case CalibrationCommand::compassCancel: return telemetry.cancelCompassCalibration();
        case CalibrationCommand::reboot: return telemetry.rebootAutopilot();
    }
    return refuse(protocol);
}

// An AdapterError holds its text as a QString, which is taken directly. Any other exception offers
// only what(), read as UTF-8.
QString errorText(const std::exception &error) {
    if (const auto *adapterError = dynamic_cast<const AdapterError *>(&error))
        return adapterError->message();
    return QString::fromUtf8(error.what());
}

bool isUnsupportedLink(const std::exception &error) {
    return dynamic_cast<const CalibrationLinkUnsupported *>(&error) != nullptr;
}

bool refuseWhileArmed(const TelemetryData &data) {
    if (!data.armed())
        return false;
    UiUtil::showErrorSnackBar(AppTranslations::tr(QStringLiteral("page.fc_calibration.armed")));
    return true;
}

// telemetry is captured by reference, so the service has to outlive the prompt. The completer is
// copied into the callbacks because this function returns long before the user answers.
QFuture<RestartOutcome> promptRestart(TelemetryService &telemetry, QObject *context) {
    Completer<RestartOutcome> done;
    const QFuture<bool> answer = UiUtil::showConfirmDialog(
        AppTranslations::tr(QStringLiteral("page.compass_calibration.restart_required.title")),
        AppTranslations::tr(QStringLiteral("page.compass_calibration.restart_required.message")),
        AppTranslations::tr(QStringLiteral("page.compass_calibration.restart_later")),
        AppTranslations::tr(QStringLiteral("page.compass_calibration.restart_now")));
    whenFinished(answer, context, [&telemetry, context, done](QFuture<bool> f) mutable {
        // The order matters: result() may be called only once a result is known to exist. A dialog
        // that ends cancelled or without an answer counts as "later".
        const bool confirmed = !f.isCanceled() && f.resultCount() > 0 && f.result();
        if (!confirmed) {
            LogUtil::d(QStringLiteral("用户选择稍后重启"));
            UiUtil::showInfoSnackBar(AppTranslations::tr(QStringLiteral("page.compass_calibration.restart_reminder")));
            done.complete(RestartOutcome::later);
            return;
        }
        LogUtil::d(QStringLiteral("用户确认重启飞控"));
        whenFinished(send(telemetry, CalibrationCommand::reboot), context, [done](QFuture<void> r) mutable {
            try {
                // The future has already finished, so this does not block; it is here to rethrow a
                // stored exception into the handlers below.
                r.waitForFinished();
                UiUtil::showInfoSnackBar(
                    AppTranslations::tr(QStringLiteral("page.compass_calibration.rebooting_autopilot")));
                done.complete(RestartOutcome::rebootRequested);
            } catch (const CalibrationLinkUnsupported &e) {
                // This handler has to stand before the one for std::exception, which would also
                // match the refusal and report it as rebootFailed.
                LogUtil::e(QStringLiteral("重启飞控失败: ") + e.message());
                UiUtil::showErrorSnackBar(e.message());
                done.complete(RestartOutcome::unsupportedLink);
            } catch (const std::exception &e) {
                LogUtil::e(QStringLiteral("重启飞控失败: ") + errorText(e));
                UiUtil::showErrorSnackBar(
                    AppTranslations::tr(QStringLiteral("page.compass_calibration.reboot_failed")));
                done.complete(RestartOutcome::rebootFailed);
            }
        });
    });
    return done.future();
}

} // namespace CalibrationCommon
