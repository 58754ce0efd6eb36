#pragma once

// Writes to the live record, one per change signal of the telemetry field table, for tests that
// move each field in turn.

#include "models/telemetry_data.h"
#include "models/telemetry_field.h"

#include <QGeoCoordinate>
#include <QVariantMap>

namespace testsupport {

using D = TelemetryData;

// One write per record signal the telemetry field table names; each `step` writes a new value
// (odd and even steps set a flag both ways).
struct TelemetryWrite {
    TelemetryField::Signal signal;
    void (*write)(D &, int step);
};

// clang-format off
inline const TelemetryWrite kTelemetryWrites[] = {
    {&D::batteryVoltageChanged, [](D &d, int s) { d.setBatteryVoltage(10 + s * 0.37); }},
    {&D::cellVoltageChanged, [](D &d, int s) { d.setCellVoltage(3 + s * 0.01); }},
    {&D::usedMahChanged, [](D &d, int s) { d.setUsedMah(100 + s); }},
    {&D::currentChanged, [](D &d, int s) { d.setCurrent(1 + s * 0.5); }},
    {&D::groundSpeedChanged, [](D &d, int s) { d.setGroundSpeed(20 + s); }},
    {&D::airSpeedChanged, [](D &d, int s) { d.setAirSpeed(30 + s); }},
    {&D::relativeAltitudeChanged, [](D &d, int s) { d.setRelativeAltitude(40 + s); }},
    {&D::absoluteAltitudeChanged, [](D &d, int s) { d.setAbsoluteAltitude(500 + s); }},
    {&D::throttleChanged, [](D &d, int s) { d.setThrottle(s); }},
    {&D::windDirectionChanged, [](D &d, int s) { d.setWindDirection(s * 3); }},
    {&D::windSpeedChanged, [](D &d, int s) { d.setWindSpeed(s * 0.7); }},
    {&D::verticalSpeedChanged, [](D &d, int s) { d.setVerticalSpeed(-s * 0.3); }},
    {&D::headingChanged, [](D &d, int s) { d.setHeading(s * 2); }},
    {&D::pitchChanged, [](D &d, int s) { d.setPitch(s * 0.4); }},
    {&D::rollChanged, [](D &d, int s) { d.setRoll(-s * 0.6); }},
    {&D::positionChanged, [](D &d, int s) { d.setPosition(QGeoCoordinate(s * 0.5, s * 0.25)); }},
    {&D::gpsFixTypeChanged, [](D &d, int s) { d.setGpsFixType(QString::number(s)); }},
    {&D::satelliteCountChanged, [](D &d, int s) { d.setSatelliteCount(s); }},
    {&D::hdopChanged, [](D &d, int s) { d.setHdop(s * 0.1); }},
    {&D::vdopChanged, [](D &d, int s) { d.setVdop(s * 0.2); }},
    {&D::courseOverGroundChanged, [](D &d, int s) { d.setCourseOverGround(s * 5); }},
    {&D::flightModeChanged, [](D &d, int s) { d.setFlightMode(QString::number(s)); }},
    {&D::armedChanged, [](D &d, int s) { d.setArmed(s % 2 == 1); }},
    {&D::landedStateChanged, [](D &d, int s) { d.setLandedState(QString::number(s)); }},
    {&D::batteryLevelChanged, [](D &d, int s) { d.setBatteryLevel(s); }},
    {&D::batteryCapacityChanged, [](D &d, int s) { d.setBatteryCapacity(1000 + s); }},
    {&D::remainingFlightTimeChanged, [](D &d, int s) { d.setRemainingFlightTime(60 * s); }},
    {&D::cpuLoadChanged, [](D &d, int s) { d.setCpuLoad(s); }},
    {&D::systemVoltageChanged, [](D &d, int s) { d.setSystemVoltage(5 + s * 0.01); }},
    {&D::boardTemperatureChanged, [](D &d, int s) { d.setBoardTemperature(20 + s); }},
    {&D::rssiChanged, [](D &d, int s) { d.setRssi(s); }},
    {&D::linkQualityChanged, [](D &d, int s) { d.setLinkQuality(100 - s); }},
    {&D::sensorHealthChanged, [](D &d, int s) {
         QVariantMap health;
         for (const char *sensor : {"3D_GYRO", "3D_ACCEL", "3D_MAG", "ABSOLUTE_PRESSURE", "GPS"})
             health.insert(QString::fromLatin1(sensor), s % 2 == 1);
         d.setSensorHealth(health);
     }},
    {&D::vibrationXChanged, [](D &d, int s) { d.setVibrationX(s * 0.11); }},
    {&D::vibrationYChanged, [](D &d, int s) { d.setVibrationY(s * 0.12); }},
    {&D::vibrationZChanged, [](D &d, int s) { d.setVibrationZ(s * 0.13); }},
};
// clang-format on

} // namespace testsupport
