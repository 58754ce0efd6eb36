/*
 * Drives the airspeed calibration page: one start command goes out, and everything the page or the
 * vehicle says afterwards lands in a time-stamped log. onStart must run first, because it makes
 * the connections that feed the live speeds and the log; onClose undoes them. The outcome of the
 * send comes back asynchronously and is matched against a run counter that start, cancel, complete
 * and close all advance. A successful send only adds a log line, and the run stays open until it
 * is completed or cancelled.
 */
#include "airspeed_calibration_controller.h"

#include "models/telemetry_data.h"
#include "pages/calibration/calibration_common.h"
#include "services/telemetry/telemetry_service.h"
#include "translations/app_translations.h"
#include "utils/future_util.h"
#include "utils/log_util.h"

#include <reactive/scheduler.h>
#include <reactive/service_registry.h>

#include <QDateTime>

namespace {
QString trKey(const char *key) { return AppTranslations::tr(QString::fromLatin1(key)); }
} // namespace

AirspeedCalibrationController::AirspeedCalibrationController(TelemetryService *telemetry)
    : m_telemetry(telemetry ? telemetry : sv::ServiceRegistry::instance().find<TelemetryService>()) {}

SV_OBSERVABLE_SETTER(AirspeedCalibrationController, setCalibrating, m_isCalibrating, bool, isCalibratingChanged)
SV_OBSERVABLE_SETTER(AirspeedCalibrationController, setCompleted, m_isCompleted, bool, isCompletedChanged)
SV_OBSERVABLE_SETTER(AirspeedCalibrationController, setAirspeed, m_airspeed, double, airspeedChanged)
SV_OBSERVABLE_SETTER(AirspeedCalibrationController, setGroundspeed, m_groundspeed, double, groundspeedChanged)

void AirspeedCalibrationController::onStart() {
    addStatusLog(trKey("page.airspeed_calibration.waiting"));
    TelemetryData *data = &m_telemetry->telemetryData();
    connect(data, &TelemetryData::airSpeedChanged, this, [this, data] { setAirspeed(data->airSpeed()); });
    connect(data, &TelemetryData::groundSpeedChanged, this, [this, data] { setGroundspeed(data->groundSpeed()); });
    // Logs vehicle texts whether or not a run is active.
    connect(data, &TelemetryData::statusTextChanged, this, [this, data] { addStatusLog(data->statusText()); });
    // The record's speeds change only when the vehicle's do: a steady flight shows them from the start.
    setAirspeed(data->airSpeed());
    setGroundspeed(data->groundSpeed());
}

void AirspeedCalibrationController::onClose() {
    // Makes the answer of a send still in flight stale, so it can no longer write to the log or
    // cancel anything.
    ++m_run;
    disconnect(&m_telemetry->telemetryData(), nullptr, this, nullptr);
}

void AirspeedCalibrationController::addStatusLog(const QString &message) {
    if (message.isEmpty())
        return;
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(sv::Scheduler::current().nowMs());
    const int row = m_logs.rowCount();
    // Inserting one row and then filling it leaves the existing rows in place, where setStringList
    // would reset the model. With three entries, row is 3 and the new text goes to index 3.
    m_logs.insertRows(row, 1);
    m_logs.setData(m_logs.index(row),
                   QLatin1Char('[') + now.toString(QStringLiteral("HH:mm:ss")) + QStringLiteral("] ") + message);
    // Emitted last, so a listener finds both the new count and the finished text.
    emit statusLogCountChanged();
}

void AirspeedCalibrationController::startCalibration() {
    // Checked before any state changes: a refused start leaves the flags, the log and the run
    // number as they were.
    if (CalibrationCommon::refuseWhileArmed(m_telemetry->telemetryData()))
        return;
    setCalibrating(true);
    addStatusLog(trKey("page.airspeed_calibration.start"));
    setCompleted(false);
    const int run = ++m_run;
    whenFinished(CalibrationCommon::send(*m_telemetry, CalibrationCommand::airspeed), this,
                 [this, run](QFuture<void> f) {
                     if (run != m_run)
                         return;
                     try {
                         // The future is already finished here; the call is made because it
                         // rethrows the exception of a failed send.
                         f.waitForFinished();
                         const QString sent = trKey("page.airspeed_calibration.command_sent");
                         LogUtil::d(sent);
                         addStatusLog(sent);
                     } catch (const std::exception &e) {
                         const QString text = trKey("calibration.command_send_failed") + QStringLiteral(": ") +
                                              CalibrationCommon::errorText(e);
                         LogUtil::e(text);
                         addStatusLog(text);
                         // Adds the cancelled line after the error line and clears the calibrating
                         // flag, so a new start begins from a clean state.
                         cancelCalibration();
                     }
                 });
}

void AirspeedCalibrationController::cancelCalibration() {
    ++m_run;
    setCalibrating(false);
    addStatusLog(trKey("page.airspeed_calibration.status.cancelled"));
    setCompleted(false);
}

void AirspeedCalibrationController::completeCalibration() {
    ++m_run;
    setCalibrating(false);
    setCompleted(true);
    addStatusLog(trKey("page.airspeed_calibration.status.completed"));
}
