#pragma once

#include "models/telemetry_data.h"

#include <optional>
#include <vector>

// The one writer of a live record: it owns its TelemetryData and is the only way to change it.
// The telemetry service holds the writer of the shared record and hands it to the protocol
// adapter it installs; everyone else gets the record itself, which is read-only.
//
// Each field is written by the observable rule (an equal value notifies nobody, except the
// first assignment). Fields that follow another one are written only together with it:
// speed with groundSpeed, cellVoltage with batteryVoltage, rcSignal with rssi, signalStrength
// with linkQuality, and the track with position.
class TelemetryWriter {
public:
    TelemetryWriter() = default;
    TelemetryWriter(const TelemetryWriter &) = delete;
    TelemetryWriter &operator=(const TelemetryWriter &) = delete;

    TelemetryData &data() { return m_data; }
    const TelemetryData &data() const { return m_data; }

    // ---- Single fields
    void setAltitude(double v) { m_data.setAltitude(v); }
    void setHeading(double v) { m_data.setHeading(v); }
    void setPitch(double v) { m_data.setPitch(v); }
    void setRoll(double v) { m_data.setRoll(v); }
    void setYaw(double v) { m_data.setYaw(v); }
    void setCellVoltage(double v) { m_data.setCellVoltage(v); }
    // Battery current, A.
    void setCurrent(double v) { m_data.setCurrent(v); }
    void setBatteryLevel(int v) { m_data.setBatteryLevel(v); }
    void setSatelliteCount(int v) { m_data.setSatelliteCount(v); }
    // Battery charge drawn so far, mAh.
    void setUsedMah(int v) { m_data.setUsedMah(v); }
    // Metres from home.
    void setDistance(double v) { m_data.setDistance(v); }
    void setFlightMode(const QString &v) { m_data.setFlightMode(v); }
    void setArmed(bool v) { m_data.setArmed(v); }
    void setRelativeAltitude(double v) { m_data.setRelativeAltitude(v); }
    // Metres above mean sea level.
    void setAbsoluteAltitude(double v) { m_data.setAbsoluteAltitude(v); }
    // km/h, like groundSpeed.
    void setAirSpeed(double v) { m_data.setAirSpeed(v); }
    void setLandedState(const QString &v) { m_data.setLandedState(v); }
    void setTotalWaypoints(int v) { m_data.setTotalWaypoints(v); }
    // The vehicle's home as it reports it (MAVLink HOME_POSITION).
    void setHomePosition(const QGeoCoordinate &v) { m_data.setHomePosition(v); }
    void setHomeAltitude(double v) { m_data.setHomeAltitude(v); }
    void setCurrentWaypoint(const std::optional<Waypoint> &v);
    void setWaypointCount(int v) { m_data.setWaypointCount(v); }
    void setParamProgress(int v) { m_data.setParamProgress(v); }
    // m/s, like windSpeed.
    void setVerticalSpeed(double v) { m_data.setVerticalSpeed(v); }
    void setThrottle(int v) { m_data.setThrottle(v); }
    void setGpsFixType(const QString &v) { m_data.setGpsFixType(v); }
    void setCourseOverGround(double v) { m_data.setCourseOverGround(v); }
    void setBatteryTemperature(double v) { m_data.setBatteryTemperature(v); }
    void setBatteryCycles(int v) { m_data.setBatteryCycles(v); }
    void setBatteryCapacity(int v) { m_data.setBatteryCapacity(v); }
    // The time left from BatteryUtil: seconds, or none (kept as TelemetryData::kNoEstimate).
    void setRemainingFlightTime(std::optional<int> seconds) {
        m_data.setRemainingFlightTime(seconds.value_or(TelemetryData::kNoEstimate));
    }
    void setSensorHealth(const QVariantMap &v) { m_data.setSensorHealth(v); }
    void setMaxAltitude(double v) { m_data.setMaxAltitude(v); }
    void setMaxGroundSpeed(double v) { m_data.setMaxGroundSpeed(v); }
    void setFlightTime(int v) { m_data.setFlightTime(v); }
    void setTotalDistance(double v) { m_data.setTotalDistance(v); }
    void setStatusText(const QString &v) { m_data.setStatusText(v); }
    void setStatusSeverity(int v) { m_data.setStatusSeverity(v); }
    void setMagCalProgress(const QVariantMap &v) { m_data.setMagCalProgress(v); }
    void setMagCalReport(const QVariantMap &v) { m_data.setMagCalReport(v); }
    void setAccelCalPosition(int v) { m_data.setAccelCalPosition(v); }
    void setParameterListComplete(bool v) { m_data.setParameterListComplete(v); }
    void setFirmwareVersion(const QString &v) { m_data.setFirmwareVersion(v); }
    void setVehicleType(const QString &v) { m_data.setVehicleType(v); }
    void setAutopilotType(const QString &v) { m_data.setAutopilotType(v); }
    void setSoftwareName(const QString &v) { m_data.setSoftwareName(v); }
    // A new list: always notifies.
    void setWaypoints(std::vector<Waypoint> waypoints);
    void setRcChannels(std::vector<int> channels);

    // ---- Fields written together
    // position := p; then the track rule: with more than 3 satellites, the first point starts
    // the track and later points are appended once they are more than 1 m (WGS-84 geodesic,
    // rounded to whole metres) from the last track point. Invalid coordinates never enter it.
    void updatePosition(const QGeoCoordinate &p);
    void updateAttitude(double pitch, double roll, double yaw);
    void updateBattery(int level, double voltage, double current);
    // batteryVoltage := v and cellVoltage := v / 4.
    void updateBatteryVoltage(double v);
    void updateBatteryExtendedInfo(int capacity, int remainingTime, double temperature);
    // RSSI in percent (0..100) whatever the protocol: the CRSF and MSP adapters convert dBm and
    // the flight controller's raw 0..1023 value. rcSignal follows it.
    void updateRssi(int v);
    // Link quality in percent; signalStrength follows it.
    void updateLinkQuality(int v);
    void updateGpsAccuracy(double hdop, double vdop);
    // groundSpeed and its copy speed. Ground and air speed are in km/h on every protocol (the
    // MAVLink, CRSF, passthrough and MSP decoders convert); vertical and wind speed in m/s.
    void updateGroundSpeed(double v);
    void updateSpeed(double groundSpeed, double airSpeed);
    void updateWind(double speed, double direction);
    void updateVibration(double x, double y, double z);
    void updateSystemStatus(int load, double systemVoltage, double boardTemperature);
    // statusText and statusSeverity by the observable rule; every call also appends
    // {"text", "severity", "timestamp"} to statusMessages, dropping the oldest beyond 50.
    void updateStatusText(const QString &text, int severity);
    // Empties the status history in place (the status messages dialog's "Clear All").
    void clearStatusMessages();
    void updateWaypoints(std::vector<Waypoint> waypoints, int count);
    // Replaces the entry of the same name in place, else appends; one notification either way.
    void updateParameter(const Parameter &p);

    // Link lost: every field back to its reset value (firmwareVersion becomes "未知"), except
    // totalWaypoints, magCalProgress, magCalReport and accelCalPosition, which are kept.
    void clear();

private:
    TelemetryData m_data;
};
