/*
 * Puts a common guard in front of the vehicle operations that protocol adapters offer. Each public
 * method names its VehicleOperation and passes guarded() a lambda that calls the matching
 * protected do method. An adapter overrides the do methods it can carry out; the defaults here
 * refuse under the same operation. A new operation needs its name in operationName, a public
 * method and a default, all using the same enum value.
 */
#include "protocol_adapter.h"

#include "utils/log_util.h"

// The text is the name of the public method, not of the enum value: FlyTo gives "goLocation".
QString ProtocolAdapter::operationName(Operation operation) {
    // There is no default case, so compilers that check enum switches can warn when a new
    // operation lacks a name.
    switch (operation) {
        case VehicleOperation::FlightMode: return QStringLiteral("setFlightMode");
        case VehicleOperation::Arming: return QStringLiteral("setArmed");
        case VehicleOperation::MissionDownload: return QStringLiteral("requestMissionList");
        case VehicleOperation::MissionUpload: return QStringLiteral("uploadMission");
        case VehicleOperation::ParameterDownload: return QStringLiteral("requestParameters");
        case VehicleOperation::ParameterRead: return QStringLiteral("requestParameter");
        case VehicleOperation::ParameterWrite: return QStringLiteral("setParameter");
        case VehicleOperation::FlyTo: return QStringLiteral("goLocation");
        case VehicleOperation::Reboot: return QStringLiteral("rebootAutopilot");
        case VehicleOperation::AutopilotVersion: return QStringLiteral("requestAutopilotVersion");
        case VehicleOperation::CompassCalibrationStart: return QStringLiteral("startMagCalibration");
        case VehicleOperation::CompassCalibrationAccept: return QStringLiteral("acceptMagCalibration");
        case VehicleOperation::CompassCalibrationCancel: return QStringLiteral("cancelMagCalibration");
        case VehicleOperation::AccelerometerCalibrationStart: return QStringLiteral("startAccelerometerCalibration");
        case VehicleOperation::AccelerometerCalibrationPosition: return QStringLiteral("sendAccelCalPosition");
        case VehicleOperation::AirspeedCalibration: return QStringLiteral("startAirspeedCalibration");
        case VehicleOperation::LevelCalibration: return QStringLiteral("startBoardLevelCalibration");
        case VehicleOperation::AttitudeRate: return QStringLiteral("sendSetMessageInvertCommand");
        case VehicleOperation::ParameterStore: return QStringLiteral("storeParameters");
    }
    // Reached for a value without a case: a value of 42 gives "operation 42".
    return QStringLiteral("operation %1").arg(int(operation));
}

void ProtocolAdapter::logRefusal(Operation operation) const {
    // Each adapter supplies its own note; an empty one means that nothing is logged. MspAdapter
    // returns a note for AutopilotVersion alone.
    const QString note = refusalNote(operation);
    if (!note.isEmpty())
        LogUtil::d(note);
}

// ---- The guard: the capability answer decides, the adapter never sees a refused call

QFuture<void> ProtocolAdapter::requestParameters(ProgressCallback onProgress) {
    // The lambda captures by reference, here and in the methods below, so it has to run before
    // this method returns; keeping it for later would leave it with dangling arguments.
    return guarded(VehicleOperation::ParameterDownload, [&] { return doRequestParameters(onProgress); });
}
QFuture<void> ProtocolAdapter::requestParameter(const QString &name) {
    // Reading one parameter is a separate capability from downloading the whole list: MspAdapter
    // supports the first but not the second.
    return guarded(VehicleOperation::ParameterRead, [&] { return doRequestParameter(name); });
}
QFuture<void> ProtocolAdapter::setParameter(const QString &name, double value) {
    // The value stays a double up to the adapter; MspCommandSender narrows it to a 32-bit float
    // when it builds the payload.
    return guarded(VehicleOperation::ParameterWrite, [&] { return doSetParameter(name, value); });
}
QFuture<void> ProtocolAdapter::goLocation(const QGeoCoordinate &coordinate) {
    // The coordinate is not range-checked at this level; for MSP the command sender does that
    // before it encodes.
    return guarded(VehicleOperation::FlyTo, [&] { return doGoLocation(coordinate); });
}
QFuture<void> ProtocolAdapter::rebootAutopilot() {
    return guarded(VehicleOperation::Reboot, [&] { return doRebootAutopilot(); });
}
QFuture<void> ProtocolAdapter::requestAutopilotVersion() {
    return guarded(VehicleOperation::AutopilotVersion, [&] { return doRequestAutopilotVersion(); });
}
QFuture<void> ProtocolAdapter::requestMissionList() {
    return guarded(VehicleOperation::MissionDownload, [&] { return doRequestMissionList(); });
}
QFuture<bool> ProtocolAdapter::uploadMission() {
    // The one operation whose future carries a result, so bool is named explicitly to make
    // guarded() match the return type.
    return guarded<bool>(VehicleOperation::MissionUpload, [&] { return doUploadMission(); });
}
QFuture<void> ProtocolAdapter::startMagCalibration() {
    // Start, accept and cancel are three separate operations, so an adapter must answer true for
    // each one it wants to receive.
    return guarded(VehicleOperation::CompassCalibrationStart, [&] { return doStartMagCalibration(); });
}
QFuture<void> ProtocolAdapter::acceptMagCalibration() {
    return guarded(VehicleOperation::CompassCalibrationAccept, [&] { return doAcceptMagCalibration(); });
}
QFuture<void> ProtocolAdapter::cancelMagCalibration() {
    return guarded(VehicleOperation::CompassCalibrationCancel, [&] { return doCancelMagCalibration(); });
}
QFuture<void> ProtocolAdapter::startAccelerometerCalibration() {
    return guarded(VehicleOperation::AccelerometerCalibrationStart, [&] { return doStartAccelerometerCalibration(); });
}
QFuture<void> ProtocolAdapter::sendAccelCalPosition(int position) {
    // The position number is forwarded unchanged, so checking it is up to the override.
    return guarded(VehicleOperation::AccelerometerCalibrationPosition,
                   [&] { return doSendAccelCalPosition(position); });
}
QFuture<void> ProtocolAdapter::startAirspeedCalibration() {
    return guarded(VehicleOperation::AirspeedCalibration, [&] { return doStartAirspeedCalibration(); });
}
QFuture<void> ProtocolAdapter::storeParameters() {
    // Storing is asked about separately from ParameterWrite; support for one does not imply the
    // other.
    return guarded(VehicleOperation::ParameterStore, [&] { return doStoreParameters(); });
}
QFuture<void> ProtocolAdapter::startBoardLevelCalibration() {
    return guarded(VehicleOperation::LevelCalibration, [&] { return doStartBoardLevelCalibration(); });
}
QFuture<void> ProtocolAdapter::setFlightMode(const QString &name) {
    // The mode name goes through as given, so the override must deal with names it does not know.
    return guarded(VehicleOperation::FlightMode, [&] { return doSetFlightMode(name); });
}
QFuture<void> ProtocolAdapter::setArmed(bool armed) {
    // One capability covers both directions: supports() cannot allow disarming while refusing
    // arming.
    return guarded(VehicleOperation::Arming, [&] { return doSetArmed(armed); });
}
QFuture<void> ProtocolAdapter::sendSetMessageInvertCommand() {
    // The capability is called AttitudeRate while the methods speak of message invert, so search
    // for both names when changing this.
    return guarded(VehicleOperation::AttitudeRate, [&] { return doSendSetMessageInvertCommand(); });
}

// ---- Defaults: an adapter that answers true without overriding still sends nothing

QFuture<void> ProtocolAdapter::doRequestParameters(const ProgressCallback &) {
    // Each default names the same operation as its public method above; a mismatch would report
    // the wrong refusal.
    return refuse(VehicleOperation::ParameterDownload);
}
// MspAdapter overrides this one, doSetParameter and doGoLocation, the same three operations its
// supports() accepts.
QFuture<void> ProtocolAdapter::doRequestParameter(const QString &) { return refuse(VehicleOperation::ParameterRead); }
QFuture<void> ProtocolAdapter::doSetParameter(const QString &, double) {
    return refuse(VehicleOperation::ParameterWrite);
}
QFuture<void> ProtocolAdapter::doGoLocation(const QGeoCoordinate &) { return refuse(VehicleOperation::FlyTo); }
QFuture<void> ProtocolAdapter::doRebootAutopilot() { return refuse(VehicleOperation::Reboot); }
QFuture<void> ProtocolAdapter::doRequestAutopilotVersion() { return refuse(VehicleOperation::AutopilotVersion); }
QFuture<void> ProtocolAdapter::doRequestMissionList() { return refuse(VehicleOperation::MissionDownload); }
// Needs the explicit bool for the same reason as uploadMission: the refusal must have the type of
// the future it replaces.
QFuture<bool> ProtocolAdapter::doUploadMission() { return refuse<bool>(VehicleOperation::MissionUpload); }
QFuture<void> ProtocolAdapter::doStartMagCalibration() { return refuse(VehicleOperation::CompassCalibrationStart); }
QFuture<void> ProtocolAdapter::doAcceptMagCalibration() { return refuse(VehicleOperation::CompassCalibrationAccept); }
QFuture<void> ProtocolAdapter::doCancelMagCalibration() { return refuse(VehicleOperation::CompassCalibrationCancel); }
QFuture<void> ProtocolAdapter::doStartAccelerometerCalibration() {
    return refuse(VehicleOperation::AccelerometerCalibrationStart);
}
// The parameter is unnamed because the refusal does not depend on the position.
QFuture<void> ProtocolAdapter::doSendAccelCalPosition(int) {
    return refuse(VehicleOperation::AccelerometerCalibrationPosition);
}
QFuture<void> ProtocolAdapter::doStartAirspeedCalibration() { return refuse(VehicleOperation::AirspeedCalibration); }
QFuture<void> ProtocolAdapter::doStartBoardLevelCalibration() { return refuse(VehicleOperation::LevelCalibration); }
QFuture<void> ProtocolAdapter::doStoreParameters() { return refuse(VehicleOperation::ParameterStore); }
QFuture<void> ProtocolAdapter::doSetFlightMode(const QString &) { return refuse(VehicleOperation::FlightMode); }
// Arming and disarming are refused alike; the flag is ignored.
QFuture<void> ProtocolAdapter::doSetArmed(bool) { return refuse(VehicleOperation::Arming); }
QFuture<void> ProtocolAdapter::doSendSetMessageInvertCommand() { return refuse(VehicleOperation::AttitudeRate); }
