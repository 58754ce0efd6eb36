/*
 * Pairs change signals of the live record with small functions meant to raise them. A caller can
 * walk kTelemetryWrites, call write() with a TelemetryWriter and a step number, and watch the
 * paired signal. Values are computed from the step, so successive steps differ: battery voltage is
 * 10.37 at step 1 and 10.74 at step 2. Where one setter takes several values, as for wind, GPS
 * accuracy, system status and vibration, the row moves its own value and passes the others back as
 * read from d.data(), which keeps the change to one field.
 */
#pragma once

// Writes to the live record, one per change signal of the telemetry field table, for tests that
// move each field in turn.

#include "models/telemetry_data.h"
#include "models/telemetry_writer.h"
#include "models/telemetry_field.h"

#include <QGeoCoordinate>
#include <QVariantMap>

namespace testsupport {

using D = TelemetryData;

// One write per record signal the telemetry field table names; each `step` writes a new value
// (odd and even steps set a flag both ways).
struct TelemetryWrite {
    // Pointer to the TelemetryData signal that this row's write is meant to raise. It identifies
    // the field, so a new row needs both the signal and a write that moves that same field.
    TelemetryField::Signal signal;
    // A plain function pointer, so the lambdas in the table must not capture anything: what they
    // need comes in through the writer and the step. Calling twice with the same step computes the
    // same value again, so pass a different step when a change is wanted. Flags follow parity:
    // step 1 arms, step 2 disarms, and steps 1 and 3 give the same state.
    void (*write)(TelemetryWriter &, int step);
};

// clang-format off
inline const TelemetryWrite kTelemetryWrites[] = {
    {&D::batteryVoltageChanged, [](TelemetryWriter &d, int s) { d.updateBatteryVoltage(10 + s * 0.37); }},
    {&D::cellVoltageChanged, [](TelemetryWriter &d, int s) { d.setCellVoltage(3 + s * 0.01); }},
    {&D::usedMahChanged, [](TelemetryWriter &d, int s) { d.setUsedMah(100 + s); }},
    {&D::currentChanged, [](TelemetryWriter &d, int s) { d.setCurrent(1 + s * 0.5); }},
    {&D::groundSpeedChanged, [](TelemetryWriter &d, int s) { d.updateGroundSpeed(20 + s); }},
    {&D::airSpeedChanged, [](TelemetryWriter &d, int s) { d.setAirSpeed(30 + s); }},
    {&D::relativeAltitudeChanged, [](TelemetryWriter &d, int s) { d.setRelativeAltitude(40 + s); }},
    {&D::absoluteAltitudeChanged, [](TelemetryWriter &d, int s) { d.setAbsoluteAltitude(500 + s); }},
    {&D::throttleChanged, [](TelemetryWriter &d, int s) { d.setThrottle(s); }},
    {&D::windDirectionChanged, [](TelemetryWriter &d, int s) { d.updateWind(d.data().windSpeed(), s * 3); }},
    {&D::windSpeedChanged, [](TelemetryWriter &d, int s) { d.updateWind(s * 0.7, d.data().windDirection()); }},
    {&D::verticalSpeedChanged, [](TelemetryWriter &d, int s) { d.setVerticalSpeed(-s * 0.3); }},
    {&D::headingChanged, [](TelemetryWriter &d, int s) { d.setHeading(s * 2); }},
    {&D::pitchChanged, [](TelemetryWriter &d, int s) { d.setPitch(s * 0.4); }},
    {&D::rollChanged, [](TelemetryWriter &d, int s) { d.setRoll(-s * 0.6); }},
    {&D::positionChanged, [](TelemetryWriter &d, int s) { d.updatePosition(QGeoCoordinate(s * 0.5, s * 0.25)); }},
    {&D::gpsFixTypeChanged, [](TelemetryWriter &d, int s) { d.setGpsFixType(QString::number(s)); }},
    {&D::satelliteCountChanged, [](TelemetryWriter &d, int s) { d.setSatelliteCount(s); }},
    {&D::hdopChanged, [](TelemetryWriter &d, int s) { d.updateGpsAccuracy(s * 0.1, d.data().vdop()); }},
    {&D::vdopChanged, [](TelemetryWriter &d, int s) { d.updateGpsAccuracy(d.data().hdop(), s * 0.2); }},
    {&D::courseOverGroundChanged, [](TelemetryWriter &d, int s) { d.setCourseOverGround(s * 5); }},
    {&D::flightModeChanged, [](TelemetryWriter &d, int s) { d.setFlightMode(QString::number(s)); }},
    {&D::armedChanged, [](TelemetryWriter &d, int s) { d.setArmed(s % 2 == 1); }},
    {&D::landedStateChanged, [](TelemetryWriter &d, int s) { d.setLandedState(QString::number(s)); }},
    {&D::batteryLevelChanged, [](TelemetryWriter &d, int s) { d.setBatteryLevel(s); }},
    {&D::batteryCapacityChanged, [](TelemetryWriter &d, int s) { d.setBatteryCapacity(1000 + s); }},
    {&D::remainingFlightTimeChanged, [](TelemetryWriter &d, int s) { d.setRemainingFlightTime(60 * s); }},
    {&D::cpuLoadChanged, [](TelemetryWriter &d, int s) { d.updateSystemStatus(s, d.data().systemVoltage(), d.data().boardTemperature()); }},
    {&D::systemVoltageChanged, [](TelemetryWriter &d, int s) { d.updateSystemStatus(d.data().cpuLoad(), 5 + s * 0.01, d.data().boardTemperature()); }},
    {&D::boardTemperatureChanged, [](TelemetryWriter &d, int s) { d.updateSystemStatus(d.data().cpuLoad(), d.data().systemVoltage(), 20 + s); }},
    {&D::rssiChanged, [](TelemetryWriter &d, int s) { d.updateRssi(s); }},
    {&D::linkQualityChanged, [](TelemetryWriter &d, int s) { d.updateLinkQuality(100 - s); }},
    {&D::sensorHealthChanged, [](TelemetryWriter &d, int s) {
         // The whole map is built afresh and set in one call, so all five sensors flip together:
         // true at step 1, false at step 2.
         QVariantMap health;
         for (const char *sensor : {"3D_GYRO", "3D_ACCEL", "3D_MAG", "ABSOLUTE_PRESSURE", "GPS"})
             health.insert(QString::fromLatin1(sensor), s % 2 == 1);
         d.setSensorHealth(health);
     }},
    {&D::vibrationXChanged, [](TelemetryWriter &d, int s) { d.updateVibration(s * 0.11, d.data().vibrationY(), d.data().vibrationZ()); }},
    {&D::vibrationYChanged, [](TelemetryWriter &d, int s) { d.updateVibration(d.data().vibrationX(), s * 0.12, d.data().vibrationZ()); }},
    {&D::vibrationZChanged, [](TelemetryWriter &d, int s) { d.updateVibration(d.data().vibrationX(), d.data().vibrationY(), s * 0.13); }},
};
// clang-format on

} // namespace testsupport
