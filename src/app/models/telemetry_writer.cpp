/*
 * Writes incoming telemetry values to the owned record through its setters and observable lists.
 * Methods that take several values spread them over single fields and copy some into the fields
 * that follow them, so a pair such as battery and cell voltage moves in one call. Lists with rules
 * of their own are handled here too: the track grows from updatePosition, the status history is
 * trimmed as it is appended to, and the parameter list is kept in step with a map from name to
 * index. clear() puts the record back to its reset state, field by field.
 */
#include "telemetry_writer.h"

#include "reactive/scheduler.h"

#include <QScopedValueRollback>

#include <GeographicLib/Geodesic.hpp>

#include <cmath>

namespace {

// Geodesic distance on the WGS-84 ellipsoid, rounded to whole metres.
long roundedDistanceMetres(const QGeoCoordinate &a, const QGeoCoordinate &b) {
    // Inverse takes degrees and writes the distance in metres to its last argument.
    double metres = 0;
    GeographicLib::Geodesic::WGS84().Inverse(a.latitude(), a.longitude(), b.latitude(), b.longitude(), metres);
    return std::lround(metres);
}

} // namespace

void TelemetryWriter::setCurrentWaypoint(const std::optional<Waypoint> &v) {
    // The signal is raised by hand, and only when assign() returns true; without the test every
    // call would notify.
    if (m_data.m_currentWaypoint.assign(v))
        emit m_data.currentWaypointChanged();
}

void TelemetryWriter::setWaypoints(std::vector<Waypoint> waypoints) { m_data.m_waypoints.assign(std::move(waypoints)); }

void TelemetryWriter::setRcChannels(std::vector<int> channels) { m_data.m_rcChannels.assign(std::move(channels)); }

// The position field is written before the checks, so even an invalid coordinate or a weak fix
// reaches it; only the track is guarded. The satellite count is read from the record, so it has to
// be written before this call for the point to be judged by the current count.
void TelemetryWriter::updatePosition(const QGeoCoordinate &p) {
    m_data.setPosition(p);
    // A coordinate out of range (or NaN) from a corrupt frame never enters the track: as the
    // last point it would make every later distance NaN and stop the track for good.
    if (m_data.satelliteCount() <= 3 || !p.isValid())
        return;
    // The point is appended in place: one notification, no copy of the track.
    auto &track = m_data.m_trackPoints;
    // isEmpty() is tested first because last() needs an element. The distance is already rounded,
    // so a step of 1.4 m gives 1 and is dropped, while 1.6 m gives 2 and is kept. It is measured
    // from the last stored point, not the last reported one, so slow movement adds up until it
    // passes the limit.
    if (track.isEmpty() || roundedDistanceMetres(track.last(), p) > 1)
        track.append(p);
}

void TelemetryWriter::updateAttitude(double pitch, double roll, double yaw) {
    m_data.setPitch(pitch);
    m_data.setRoll(roll);
    m_data.setYaw(yaw);
}

void TelemetryWriter::updateBattery(int level, double voltage, double current) {
    updateBatteryVoltage(voltage);
    m_data.setCurrent(current);
    m_data.setBatteryLevel(level);
}

void TelemetryWriter::updateBatteryVoltage(double v) {
    m_data.setBatteryVoltage(v);
    // For example, 16.8 V gives 4.2 V.
    m_data.setCellVoltage(v / 4);
}

void TelemetryWriter::updateBatteryExtendedInfo(int capacity, int remainingTime, double temperature) {
    m_data.setBatteryTemperature(temperature);
    // No cycle count comes with these values, so the field goes to 0 and replaces one set earlier
    // through setBatteryCycles.
    m_data.setBatteryCycles(0);
    m_data.setBatteryCapacity(capacity);
    // Stored as given: a caller without an estimate has to pass TelemetryData::kNoEstimate itself,
    // unlike with setRemainingFlightTime of this class, which takes an optional.
    m_data.setRemainingFlightTime(remainingTime);
}

void TelemetryWriter::updateRssi(int v) {
    m_data.setRssi(v);
    m_data.setRcSignal(v);
}

void TelemetryWriter::updateLinkQuality(int v) {
    m_data.setLinkQuality(v);
    m_data.setSignalStrength(v);
}

void TelemetryWriter::updateGpsAccuracy(double hdop, double vdop) {
    m_data.setHdop(hdop);
    m_data.setVdop(vdop);
}

void TelemetryWriter::updateGroundSpeed(double v) {
    m_data.setGroundSpeed(v);
    m_data.setSpeed(v);
}

void TelemetryWriter::updateSpeed(double groundSpeed, double airSpeed) {
    // Goes through updateGroundSpeed so that the speed copy follows.
    updateGroundSpeed(groundSpeed);
    m_data.setAirSpeed(airSpeed);
}

void TelemetryWriter::updateWind(double speed, double direction) {
    m_data.setWindSpeed(speed);
    m_data.setWindDirection(direction);
}

void TelemetryWriter::updateVibration(double x, double y, double z) {
    m_data.setVibrationX(x);
    m_data.setVibrationY(y);
    m_data.setVibrationZ(z);
}

void TelemetryWriter::updateSystemStatus(int load, double systemVoltage, double boardTemperature) {
    m_data.setCpuLoad(load);
    m_data.setSystemVoltage(systemVoltage);
    m_data.setBoardTemperature(boardTemperature);
}

void TelemetryWriter::updateStatusText(const QString &text, int severity) {
    m_data.setStatusText(text);
    m_data.setStatusSeverity(severity);
    auto &messages = m_data.m_statusMessages;
    // The time is read from the current scheduler, so it follows that scheduler's clock. A
    // repeated text gets a new entry each time, even when the two fields above keep their values.
    messages.append(StatusMessage{text, severity, static_cast<qint64>(sv::Scheduler::current().nowMs())});
    // Each call adds one entry, so removing one is enough to hold the limit; index 0 is the
    // oldest.
    if (messages.size() > TelemetryData::kMaxStatusMessages)
        messages.removeAt(0);
}

void TelemetryWriter::clearStatusMessages() { m_data.m_statusMessages.clear(); }

void TelemetryWriter::updateWaypoints(std::vector<Waypoint> waypoints, int count) {
    setWaypoints(std::move(waypoints));
    // The count is stored as given and is independent of the list's size.
    m_data.setWaypointCount(count);
}

void TelemetryWriter::updateParameter(const Parameter &p) {
    // Maps a parameter name to its place in m_parameters. Replacing an entry leaves the places
    // alone; code that removes or reorders entries would have to rebuild this map.
    auto &index = m_data.m_parameterIndex;
    const auto it = index.constFind(p.name());
    if (it != index.cend()) {
        m_data.m_parameters.replaceAt(it.value(), p);
        return;
    }
    // The size before the append is the index the new entry will get, so this line has to come
    // first: with 3 entries in the list, the new one is recorded as 3.
    index.insert(p.name(), m_data.m_parameters.size());
    m_data.m_parameters.append(p);
}

// The clearing flag is set before the first setter and restored to its former value when the
// function exits, so setters added to this body belong after its declaration.
void TelemetryWriter::clear() {
    TelemetryData &d = m_data;
    // Listeners can tell the reset from news about the vehicle (no "disarmed" on a link drop).
    const QScopedValueRollback<bool> clearing(d.m_clearing, true);
    // Declaration order, except that the track and the download progress go last, followed
    // by the identity texts; totalWaypoints, the compass calibration maps and accelCalPosition
    // are kept.
    d.setPosition(QGeoCoordinate(0.0, 0.0));
    d.setAltitude(0);
    d.setSpeed(0);
    d.setHeading(0);
    d.setPitch(0);
    d.setRoll(0);
    d.setYaw(0);
    d.setBatteryVoltage(0);
    d.setCellVoltage(0);
    d.setCurrent(0);
    d.setBatteryLevel(0);
    d.setRcSignal(0);
    d.setSignalStrength(0);
    d.setSatelliteCount(0);
    d.setUsedMah(0);
    d.setDistance(0);
    d.setFlightMode(QStringLiteral("UNKNOWN"));
    d.setArmed(false);
    d.setRelativeAltitude(0);
    d.setAbsoluteAltitude(0);
    d.setRssi(0);
    d.setLinkQuality(0);
    d.setAirSpeed(0);
    d.setGroundSpeed(0);
    d.setLandedState(QStringLiteral("UNKNOWN"));
    d.setHomePosition(QGeoCoordinate(0.0, 0.0));
    d.setHomeAltitude(0);
    setWaypoints({});
    setCurrentWaypoint(std::nullopt);
    d.setWaypointCount(0);
    // The names go before the list, so a listener to the list's change finds no name pointing at
    // an entry that is gone.
    d.m_parameterIndex.clear();
    d.m_parameters.assign({});
    d.m_rcChannels.clear();
    d.setVerticalSpeed(0);
    d.setThrottle(0);
    d.setWindSpeed(0);
    d.setWindDirection(0);
    d.setVibrationX(0);
    d.setVibrationY(0);
    d.setVibrationZ(0);
    d.setGpsFixType(QStringLiteral("NO_GPS"));
    d.setHdop(0);
    d.setVdop(0);
    d.setCourseOverGround(0);
    d.setBatteryTemperature(0);
    d.setBatteryCycles(0);
    d.setBatteryCapacity(0);
    // The reset value is the marker for no estimate, since 0 would read as no time left.
    d.setRemainingFlightTime(TelemetryData::kNoEstimate);
    d.setCpuLoad(0);
    d.setSystemVoltage(0);
    // Emptied in place: notifies even when it was empty already.
    d.m_sensorHealth.mutableRef().clear();
    // The map was changed through a direct reference and not by a setter, so the signal is raised
    // by hand.
    emit d.sensorHealthChanged();
    d.setBoardTemperature(0);
    d.setMaxAltitude(0);
    d.setMaxGroundSpeed(0);
    d.setFlightTime(0);
    d.setTotalDistance(0);
    d.setStatusText(QString());
    d.setStatusSeverity(0);
    d.m_statusMessages.clear();
    d.setParameterListComplete(false);
    // satelliteCount was set to 0 above, so a new track starts only after a count above 3 has been
    // written again.
    d.m_trackPoints.clear();
    d.setParamProgress(0);
    d.setFirmwareVersion(QStringLiteral("未知"));
    d.setVehicleType(QStringLiteral("Unknown"));
    d.setAutopilotType(QStringLiteral("Unknown"));
    d.setSoftwareName(QStringLiteral("Unknown"));
}
