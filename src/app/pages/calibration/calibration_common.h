#pragma once

#include "services/telemetry/protocol/protocol_adapter.h"

#include <QFuture>
#include <QObject>
#include <QString>

class TelemetryData;
class TelemetryService;

// The calibration and restart commands the calibration pages send.
enum class CalibrationCommand {
    accelerometerStart,
    accelerometerPosition,
    boardLevel,
    airspeed,
    compassStart,
    compassAccept,
    compassCancel,
    reboot,
};

// A calibration command refused because the current link cannot carry it (an MSP or CRSF link
// sends nothing for it) or because no link is set up. Its text is the translated explanation the
// page shows, fixed when the refusal is made.
class CalibrationLinkUnsupported : public AdapterError {
public:
    CalibrationLinkUnsupported(QString protocol, const QString &text)
        : AdapterError(text), m_protocol(std::move(protocol)) {}
    // "msp", "crsf", or empty when no adapter is installed.
    const QString &protocol() const { return m_protocol; }
    void raise() const override { throw *this; }
    CalibrationLinkUnsupported *clone() const override { return new CalibrationLinkUnsupported(*this); }

private:
    QString m_protocol;
};

// The rules every calibration page shares: which link carries which command, the refusal to
// calibrate an armed vehicle and the restart prompt after a calibration that needs a reboot.
namespace CalibrationCommon {

// The vehicle operation a command is.
VehicleOperation::Operation operationOf(CalibrationCommand command);

// Whether the current link carries the command to the vehicle: what its adapter answers (only
// MAVLink does; MSP and CRSF refuse it and send nothing; no adapter, nothing at all), so a page
// never claims a command went out that did not.
bool linkCarries(const TelemetryService &telemetry, CalibrationCommand command);

// The protocol of the telemetry service's installed adapter, empty when none is installed.
QString currentProtocol(const TelemetryService &telemetry);

// Sends the command through the telemetry service when the current link carries it; otherwise
// fails at once with CalibrationLinkUnsupported and sends nothing. position is used by
// accelerometerPosition only.
QFuture<void> send(TelemetryService &telemetry, CalibrationCommand command, int position = 0);

// The text of a failed command's error (the translated explanation for an unsupported link).
QString errorText(const std::exception &error);

// True when the failure is the unsupported-link refusal of send().
bool isUnsupportedLink(const std::exception &error);

// The arming refusal: when the vehicle is armed, shows the error toast
// "page.fc_calibration.armed" and answers true (the caller then does nothing else).
bool refuseWhileArmed(const TelemetryData &data);

// How the restart prompt ended.
enum class RestartOutcome {
    rebootRequested, // confirmed and the reboot command went out
    rebootFailed,    // confirmed and the reboot request failed
    unsupportedLink, // confirmed, but the link cannot carry the reboot command
    later,           // "Restart Later" or dismissed
};

// The restart prompt: asks whether to restart the flight controller now; confirmed, it sends the
// reboot and tells the outcome in a toast; otherwise it reminds the user to restart later.
// The future finishes after the toast; when context dies first the prompt is dropped and the
// future ends cancelled.
QFuture<RestartOutcome> promptRestart(TelemetryService &telemetry, QObject *context);

} // namespace CalibrationCommon
