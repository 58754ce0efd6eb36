#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The operations a screen can ask of the vehicle through TelemetryService. The current adapter
// answers which of them its protocol really carries out (ProtocolAdapter::supports), so a screen
// can disable what the link cannot do before it calls. QML: `VehicleOperation.FlightMode`.
namespace VehicleOperation {
Q_NAMESPACE
QML_ELEMENT

enum Operation {
    FlightMode,        // setFlightMode
    Arming,            // setArmed
    MissionDownload,   // requestWaypoints
    MissionUpload,     // uploadMission
    ParameterDownload, // requestParameters
    ParameterRead,     // requestParameter (one by name)
    ParameterWrite,    // setParameter
    FlyTo,             // goLocation
    Reboot,            // rebootAutopilot
    AutopilotVersion,  // requestAutopilotVersion
    CompassCalibrationStart,
    CompassCalibrationAccept,
    CompassCalibrationCancel,
    AccelerometerCalibrationStart,
    AccelerometerCalibrationPosition, // sendAccelCalPosition
    AirspeedCalibration,
    LevelCalibration,
    AttitudeRate,   // sendSetMessageInvertCommand
    ParameterStore, // storeParameters
};
Q_ENUM_NS(Operation)

// Every operation, in declaration order (tests, diagnostics).
constexpr Operation kAll[] = {FlightMode,
                              Arming,
                              MissionDownload,
                              MissionUpload,
                              ParameterDownload,
                              ParameterRead,
                              ParameterWrite,
                              FlyTo,
                              Reboot,
                              AutopilotVersion,
                              CompassCalibrationStart,
                              CompassCalibrationAccept,
                              CompassCalibrationCancel,
                              AccelerometerCalibrationStart,
                              AccelerometerCalibrationPosition,
                              AirspeedCalibration,
                              LevelCalibration,
                              AttitudeRate,
                              ParameterStore};

} // namespace VehicleOperation
