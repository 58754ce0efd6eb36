#include "telemetry_data.h"

#include <QScopedValueRollback>

#include "reactive/scheduler.h"

#include <GeographicLib/Geodesic.hpp>

#include <cmath>

namespace {

// Geodesic distance on the WGS-84 ellipsoid, rounded to whole metres.
long roundedDistanceMetres(const QGeoCoordinate &a, const QGeoCoordinate &b) {
    double metres = 0;
    GeographicLib::Geodesic::WGS84().Inverse(a.latitude(), a.longitude(), b.latitude(), b.longitude(), metres);
    return std::lround(metres);
}

} // namespace

TelemetryData::TelemetryData(QObject *parent)
    : QObject(parent), m_waypointModel(new sv::ObservableListModel<Waypoint>(m_waypoints, this)),
      m_parameterModel(new sv::ObservableListModel<Parameter>(m_parameters, this)),
      m_statusMessageModel(new sv::ObservableListModel<StatusMessage>(m_statusMessages, this)) {
    // Each list's in-place changes reach QML and C++ observers through the field's own signal.
    connect(m_trackPoints.notifier(), &sv::ObservableListSignals::changed, this, &TelemetryData::trackPointsChanged);
    connect(m_waypoints.notifier(), &sv::ObservableListSignals::changed, this, &TelemetryData::waypointsChanged);
    connect(m_parameters.notifier(), &sv::ObservableListSignals::changed, this, &TelemetryData::parametersChanged);
    connect(m_rcChannels.notifier(), &sv::ObservableListSignals::changed, this, &TelemetryData::rcChannelsChanged);
    connect(m_statusMessages.notifier(), &sv::ObservableListSignals::changed, this,
            &TelemetryData::statusMessagesChanged);
    m_statusMessages.reserve(kMaxStatusMessages + 1);
}

TelemetryData::~TelemetryData() {
    // The models go before the lists they show.
    delete m_statusMessageModel;
    delete m_parameterModel;
    delete m_waypointModel;
}

// ---- Setters

void TelemetryData::setPosition(const QGeoCoordinate &v) {
    if (m_position.assign(v))
        emit positionChanged();
}

void TelemetryData::setAltitude(double v) {
    if (m_altitude.assign(v))
        emit altitudeChanged();
}

void TelemetryData::setSpeed(double v) {
    if (m_speed.assign(v))
        emit speedChanged();
}

void TelemetryData::setHeading(double v) {
    if (m_heading.assign(v))
        emit headingChanged();
}

void TelemetryData::setPitch(double v) {
    if (m_pitch.assign(v))
        emit pitchChanged();
}

void TelemetryData::setRoll(double v) {
    if (m_roll.assign(v))
        emit rollChanged();
}

void TelemetryData::setYaw(double v) {
    if (m_yaw.assign(v))
        emit yawChanged();
}

void TelemetryData::setBatteryVoltage(double v) {
    if (m_batteryVoltage.assign(v))
        emit batteryVoltageChanged();
}

void TelemetryData::setCellVoltage(double v) {
    if (m_cellVoltage.assign(v))
        emit cellVoltageChanged();
}

void TelemetryData::setCurrent(double v) {
    if (m_current.assign(v))
        emit currentChanged();
}

void TelemetryData::setBatteryLevel(int v) {
    if (m_batteryLevel.assign(v))
        emit batteryLevelChanged();
}

void TelemetryData::setRcSignal(int v) {
    if (m_rcSignal.assign(v))
        emit rcSignalChanged();
}

void TelemetryData::setSignalStrength(int v) {
    if (m_signalStrength.assign(v))
        emit signalStrengthChanged();
}

void TelemetryData::setSatelliteCount(int v) {
    if (m_satelliteCount.assign(v))
        emit satelliteCountChanged();
}

void TelemetryData::setUsedMah(int v) {
    if (m_usedMah.assign(v))
        emit usedMahChanged();
}

void TelemetryData::setDistance(double v) {
    if (m_distance.assign(v))
        emit distanceChanged();
}

void TelemetryData::setFlightMode(const QString &v) {
    if (m_flightMode.assign(v))
        emit flightModeChanged();
}

void TelemetryData::setArmed(bool v) {
    if (m_armed.assign(v))
        emit armedChanged();
}

void TelemetryData::setRelativeAltitude(double v) {
    if (m_relativeAltitude.assign(v))
        emit relativeAltitudeChanged();
}

void TelemetryData::setAbsoluteAltitude(double v) {
    if (m_absoluteAltitude.assign(v))
        emit absoluteAltitudeChanged();
}

void TelemetryData::setRssi(int v) {
    if (m_rssi.assign(v))
        emit rssiChanged();
}

void TelemetryData::setLinkQuality(int v) {
    if (m_linkQuality.assign(v))
        emit linkQualityChanged();
}

void TelemetryData::setAirSpeed(double v) {
    if (m_airSpeed.assign(v))
        emit airSpeedChanged();
}

void TelemetryData::setGroundSpeed(double v) {
    if (m_groundSpeed.assign(v))
        emit groundSpeedChanged();
}

void TelemetryData::setLandedState(const QString &v) {
    if (m_landedState.assign(v))
        emit landedStateChanged();
}

void TelemetryData::setTotalWaypoints(int v) {
    if (m_totalWaypoints.assign(v))
        emit totalWaypointsChanged();
}

void TelemetryData::setHomePosition(const QGeoCoordinate &v) {
    if (m_homePosition.assign(v))
        emit homePositionChanged();
}

void TelemetryData::setHomeAltitude(double v) {
    if (m_homeAltitude.assign(v))
        emit homeAltitudeChanged();
}

void TelemetryData::setCurrentWaypoint(const std::optional<Waypoint> &v) {
    if (m_currentWaypoint.assign(v))
        emit currentWaypointChanged();
}

void TelemetryData::setWaypointCount(int v) {
    if (m_waypointCount.assign(v))
        emit waypointCountChanged();
}

void TelemetryData::setParamProgress(int v) {
    if (m_paramProgress.assign(v))
        emit paramProgressChanged();
}

void TelemetryData::setVerticalSpeed(double v) {
    if (m_verticalSpeed.assign(v))
        emit verticalSpeedChanged();
}

void TelemetryData::setThrottle(int v) {
    if (m_throttle.assign(v))
        emit throttleChanged();
}

void TelemetryData::setWindSpeed(double v) {
    if (m_windSpeed.assign(v))
        emit windSpeedChanged();
}

void TelemetryData::setWindDirection(double v) {
    if (m_windDirection.assign(v))
        emit windDirectionChanged();
}

void TelemetryData::setVibrationX(double v) {
    if (m_vibrationX.assign(v))
        emit vibrationXChanged();
}

void TelemetryData::setVibrationY(double v) {
    if (m_vibrationY.assign(v))
        emit vibrationYChanged();
}

void TelemetryData::setVibrationZ(double v) {
    if (m_vibrationZ.assign(v))
        emit vibrationZChanged();
}

void TelemetryData::setGpsFixType(const QString &v) {
    if (m_gpsFixType.assign(v))
        emit gpsFixTypeChanged();
}

void TelemetryData::setHdop(double v) {
    if (m_hdop.assign(v))
        emit hdopChanged();
}

void TelemetryData::setVdop(double v) {
    if (m_vdop.assign(v))
        emit vdopChanged();
}

void TelemetryData::setCourseOverGround(double v) {
    if (m_courseOverGround.assign(v))
        emit courseOverGroundChanged();
}

void TelemetryData::setBatteryTemperature(double v) {
    if (m_batteryTemperature.assign(v))
        emit batteryTemperatureChanged();
}

void TelemetryData::setBatteryCycles(int v) {
    if (m_batteryCycles.assign(v))
        emit batteryCyclesChanged();
}

void TelemetryData::setBatteryCapacity(int v) {
    if (m_batteryCapacity.assign(v))
        emit batteryCapacityChanged();
}

void TelemetryData::setRemainingFlightTime(int v) {
    if (m_remainingFlightTime.assign(v))
        emit remainingFlightTimeChanged();
}

void TelemetryData::setCpuLoad(int v) {
    if (m_cpuLoad.assign(v))
        emit cpuLoadChanged();
}

void TelemetryData::setSystemVoltage(double v) {
    if (m_systemVoltage.assign(v))
        emit systemVoltageChanged();
}

void TelemetryData::setSensorHealth(const QVariantMap &v) {
    if (m_sensorHealth.assign(v))
        emit sensorHealthChanged();
}

void TelemetryData::setBoardTemperature(double v) {
    if (m_boardTemperature.assign(v))
        emit boardTemperatureChanged();
}

void TelemetryData::setMaxAltitude(double v) {
    if (m_maxAltitude.assign(v))
        emit maxAltitudeChanged();
}

void TelemetryData::setMaxGroundSpeed(double v) {
    if (m_maxGroundSpeed.assign(v))
        emit maxGroundSpeedChanged();
}

void TelemetryData::setFlightTime(int v) {
    if (m_flightTime.assign(v))
        emit flightTimeChanged();
}

void TelemetryData::setTotalDistance(double v) {
    if (m_totalDistance.assign(v))
        emit totalDistanceChanged();
}

void TelemetryData::setStatusText(const QString &v) {
    if (m_statusText.assign(v))
        emit statusTextChanged();
}

void TelemetryData::setStatusSeverity(int v) {
    if (m_statusSeverity.assign(v))
        emit statusSeverityChanged();
}

void TelemetryData::setMagCalProgress(const QVariantMap &v) {
    if (m_magCalProgress.assign(v))
        emit magCalProgressChanged();
}

void TelemetryData::setMagCalReport(const QVariantMap &v) {
    if (m_magCalReport.assign(v))
        emit magCalReportChanged();
}

void TelemetryData::setAccelCalPosition(int v) {
    if (m_accelCalPosition.assign(v))
        emit accelCalPositionChanged();
}

void TelemetryData::setParameterListComplete(bool v) {
    if (m_parameterListComplete.assign(v))
        emit parameterListCompleteChanged();
}

void TelemetryData::setFirmwareVersion(const QString &v) {
    if (m_firmwareVersion.assign(v))
        emit firmwareVersionChanged();
}

void TelemetryData::setVehicleType(const QString &v) {
    if (m_vehicleType.assign(v))
        emit vehicleTypeChanged();
}

void TelemetryData::setAutopilotType(const QString &v) {
    if (m_autopilotType.assign(v))
        emit autopilotTypeChanged();
}

void TelemetryData::setSoftwareName(const QString &v) {
    if (m_softwareName.assign(v))
        emit softwareNameChanged();
}

void TelemetryData::setWaypoints(std::vector<Waypoint> waypoints) { m_waypoints.assign(std::move(waypoints)); }

void TelemetryData::setRcChannels(std::vector<int> channels) { m_rcChannels.assign(std::move(channels)); }

void TelemetryData::clearStatusMessages() { m_statusMessages.clear(); }

// ---- Readers for QML

std::optional<Parameter> TelemetryData::parameter(const QString &name) const {
    const int index = parameterIndex(name);
    if (index < 0)
        return std::nullopt;
    return m_parameters.at(index);
}

QVariant TelemetryData::currentWaypointVariant() const {
    const auto &w = m_currentWaypoint.get();
    return w ? QVariant::fromValue(*w) : QVariant();
}

QVariantList TelemetryData::rcChannelsVariant() const {
    QVariantList out;
    out.reserve(m_rcChannels.size());
    for (int v : m_rcChannels)
        out.append(v);
    return out;
}

// ---- Update operations

void TelemetryData::updatePosition(const QGeoCoordinate &p) {
    setPosition(p);
    // A coordinate out of range (or NaN) from a corrupt frame never enters the track: as the
    // last point it would make every later distance NaN and stop the track for good.
    if (satelliteCount() <= 3 || !p.isValid())
        return;
    // The point is appended in place: one notification, no copy of the track.
    if (m_trackPoints.isEmpty() || roundedDistanceMetres(m_trackPoints.last(), p) > 1)
        m_trackPoints.append(p);
}

void TelemetryData::updateAttitude(double pitch, double roll, double yaw) {
    updatePitch(pitch);
    updateRoll(roll);
    updateYaw(yaw);
}

void TelemetryData::updateBattery(int level, double voltage, double current) {
    updateBatteryVoltage(voltage);
    updateBatteryCurrent(current);
    updateBatteryLevel(level);
}

void TelemetryData::updateBatteryVoltage(double v) {
    setBatteryVoltage(v);
    updateCellVoltage(v / 4);
}

void TelemetryData::updateBatteryExtendedInfo(int capacity, int remainingTime, double temperature) {
    setBatteryTemperature(temperature);
    setBatteryCycles(0);
    setBatteryCapacity(capacity);
    setRemainingFlightTime(remainingTime);
}

void TelemetryData::updateRssi(int v) {
    setRssi(v);
    setRcSignal(v);
}

void TelemetryData::updateLinkQuality(int v) {
    setLinkQuality(v);
    setSignalStrength(v);
}

void TelemetryData::updateGpsAccuracy(double hdop, double vdop) {
    setHdop(hdop);
    setVdop(vdop);
}

void TelemetryData::updateGroundSpeed(double v) {
    setGroundSpeed(v);
    setSpeed(v);
}

void TelemetryData::updateSpeed(double groundSpeed, double airSpeed) {
    updateGroundSpeed(groundSpeed);
    updateAirSpeed(airSpeed);
}

void TelemetryData::updateWind(double speed, double direction) {
    setWindSpeed(speed);
    setWindDirection(direction);
}

void TelemetryData::updateVibration(double x, double y, double z) {
    setVibrationX(x);
    setVibrationY(y);
    setVibrationZ(z);
}

void TelemetryData::updateSystemStatus(int load, double systemVoltage, double boardTemperature) {
    setCpuLoad(load);
    setSystemVoltage(systemVoltage);
    setBoardTemperature(boardTemperature);
}

void TelemetryData::updateStatusText(const QString &text, int severity) {
    setStatusText(text);
    setStatusSeverity(severity);
    m_statusMessages.append(StatusMessage{text, severity, static_cast<qint64>(sv::Scheduler::current().nowMs())});
    if (m_statusMessages.size() > kMaxStatusMessages)
        m_statusMessages.removeAt(0);
}

void TelemetryData::updateWaypoints(std::vector<Waypoint> waypoints, int count) {
    setWaypoints(std::move(waypoints));
    setWaypointCount(count);
}

void TelemetryData::updateParameter(const Parameter &p) {
    const auto it = m_parameterIndex.constFind(p.name());
    if (it != m_parameterIndex.cend()) {
        m_parameters.replaceAt(it.value(), p);
        return;
    }
    m_parameterIndex.insert(p.name(), m_parameters.size());
    m_parameters.append(p);
}

void TelemetryData::clear() {
    // Listeners can tell the reset from news about the vehicle (no "disarmed" on a link drop).
    const QScopedValueRollback<bool> clearing(m_clearing, true);
    // Declaration order, except that the track and the download progress go last, followed
    // by the identity texts; totalWaypoints, the compass calibration maps and accelCalPosition
    // are kept.
    setPosition(QGeoCoordinate(0.0, 0.0));
    setAltitude(0);
    setSpeed(0);
    setHeading(0);
    setPitch(0);
    setRoll(0);
    setYaw(0);
    setBatteryVoltage(0);
    setCellVoltage(0);
    setCurrent(0);
    setBatteryLevel(0);
    setRcSignal(0);
    setSignalStrength(0);
    setSatelliteCount(0);
    setUsedMah(0);
    setDistance(0);
    setFlightMode(QStringLiteral("UNKNOWN"));
    setArmed(false);
    setRelativeAltitude(0);
    setAbsoluteAltitude(0);
    setRssi(0);
    setLinkQuality(0);
    setAirSpeed(0);
    setGroundSpeed(0);
    setLandedState(QStringLiteral("UNKNOWN"));
    setHomePosition(QGeoCoordinate(0.0, 0.0));
    setHomeAltitude(0);
    setWaypoints({});
    setCurrentWaypoint(std::nullopt);
    setWaypointCount(0);
    m_parameterIndex.clear();
    m_parameters.assign({});
    m_rcChannels.clear();
    setVerticalSpeed(0);
    setThrottle(0);
    setWindSpeed(0);
    setWindDirection(0);
    setVibrationX(0);
    setVibrationY(0);
    setVibrationZ(0);
    setGpsFixType(QStringLiteral("NO_GPS"));
    setHdop(0);
    setVdop(0);
    setCourseOverGround(0);
    setBatteryTemperature(0);
    setBatteryCycles(0);
    setBatteryCapacity(0);
    setRemainingFlightTime(kNoEstimate);
    setCpuLoad(0);
    setSystemVoltage(0);
    // Emptied in place: notifies even when it was empty already.
    m_sensorHealth.mutableRef().clear();
    emit sensorHealthChanged();
    setBoardTemperature(0);
    setMaxAltitude(0);
    setMaxGroundSpeed(0);
    setFlightTime(0);
    setTotalDistance(0);
    setStatusText(QString());
    setStatusSeverity(0);
    m_statusMessages.clear();
    setParameterListComplete(false);
    m_trackPoints.clear();
    setParamProgress(0);
    setFirmwareVersion(QStringLiteral("未知"));
    setVehicleType(QStringLiteral("Unknown"));
    setAutopilotType(QStringLiteral("Unknown"));
    setSoftwareName(QStringLiteral("Unknown"));
}
