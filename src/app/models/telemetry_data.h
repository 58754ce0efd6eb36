#pragma once

#include "models/parameter.h"
#include "models/status_message.h"
#include "models/waypoint/waypoint.h"

#include "reactive/observable.h"
#include "reactive/observable_list.h"
#include "reactive/observable_list_model.h"

#include <QGeoCoordinate>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <vector>

// The one live picture of the connected vehicle. Protocol adapters write it through the update
// operations below; screens and services observe its fields.
//
// Every field follows the observable rule: the first assignment after creation always notifies,
// later assignments of an equal value notify nobody. For each field there is a getter x(), a setter
// setX(v) and a signal xChanged(). List fields (trackPoints, waypoints, parameters, rcChannels,
// statusMessages) are sv::ObservableList: they change in place, their row signals are on
// x().notifier(), and xChanged() follows every change of the list. Replacing a whole list
// (setWaypoints, setRcChannels) always notifies, like a new list object would.
//
// QML reads the scalar fields as properties. The two long lists are published to QML only as a
// count (trackPointCount, parameterCount); views that show their rows use a list model on the
// list's notifier, so a long flight never copies the whole track per point.
class TelemetryData : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the home route")
    Q_PROPERTY(QGeoCoordinate position READ position NOTIFY positionChanged)
    Q_PROPERTY(double altitude READ altitude NOTIFY altitudeChanged)
    Q_PROPERTY(double speed READ speed NOTIFY speedChanged)
    Q_PROPERTY(double heading READ heading NOTIFY headingChanged)
    Q_PROPERTY(double pitch READ pitch NOTIFY pitchChanged)
    Q_PROPERTY(double roll READ roll NOTIFY rollChanged)
    Q_PROPERTY(double yaw READ yaw NOTIFY yawChanged)
    Q_PROPERTY(double batteryVoltage READ batteryVoltage NOTIFY batteryVoltageChanged)
    Q_PROPERTY(double cellVoltage READ cellVoltage NOTIFY cellVoltageChanged)
    Q_PROPERTY(double current READ current NOTIFY currentChanged)
    Q_PROPERTY(int batteryLevel READ batteryLevel NOTIFY batteryLevelChanged)
    Q_PROPERTY(int rcSignal READ rcSignal NOTIFY rcSignalChanged)
    Q_PROPERTY(int signalStrength READ signalStrength NOTIFY signalStrengthChanged)
    Q_PROPERTY(int satelliteCount READ satelliteCount NOTIFY satelliteCountChanged)
    Q_PROPERTY(int usedMah READ usedMah NOTIFY usedMahChanged)
    Q_PROPERTY(double distance READ distance NOTIFY distanceChanged)
    Q_PROPERTY(QString flightMode READ flightMode NOTIFY flightModeChanged)
    Q_PROPERTY(bool armed READ armed NOTIFY armedChanged)
    Q_PROPERTY(double relativeAltitude READ relativeAltitude NOTIFY relativeAltitudeChanged)
    Q_PROPERTY(double absoluteAltitude READ absoluteAltitude NOTIFY absoluteAltitudeChanged)
    Q_PROPERTY(int rssi READ rssi NOTIFY rssiChanged)
    Q_PROPERTY(int linkQuality READ linkQuality NOTIFY linkQualityChanged)
    Q_PROPERTY(double airSpeed READ airSpeed NOTIFY airSpeedChanged)
    Q_PROPERTY(double groundSpeed READ groundSpeed NOTIFY groundSpeedChanged)
    Q_PROPERTY(QString landedState READ landedState NOTIFY landedStateChanged)
    Q_PROPERTY(int totalWaypoints READ totalWaypoints NOTIFY totalWaypointsChanged)
    Q_PROPERTY(QGeoCoordinate homePosition READ homePosition NOTIFY homePositionChanged)
    Q_PROPERTY(double homeAltitude READ homeAltitude NOTIFY homeAltitudeChanged)
    Q_PROPERTY(QVariant currentWaypoint READ currentWaypointVariant NOTIFY currentWaypointChanged)
    Q_PROPERTY(int waypointCount READ waypointCount NOTIFY waypointCountChanged)
    Q_PROPERTY(int paramProgress READ paramProgress NOTIFY paramProgressChanged)
    Q_PROPERTY(double verticalSpeed READ verticalSpeed NOTIFY verticalSpeedChanged)
    Q_PROPERTY(int throttle READ throttle NOTIFY throttleChanged)
    Q_PROPERTY(double windSpeed READ windSpeed NOTIFY windSpeedChanged)
    Q_PROPERTY(double windDirection READ windDirection NOTIFY windDirectionChanged)
    Q_PROPERTY(double vibrationX READ vibrationX NOTIFY vibrationXChanged)
    Q_PROPERTY(double vibrationY READ vibrationY NOTIFY vibrationYChanged)
    Q_PROPERTY(double vibrationZ READ vibrationZ NOTIFY vibrationZChanged)
    Q_PROPERTY(QString gpsFixType READ gpsFixType NOTIFY gpsFixTypeChanged)
    Q_PROPERTY(double hdop READ hdop NOTIFY hdopChanged)
    Q_PROPERTY(double vdop READ vdop NOTIFY vdopChanged)
    Q_PROPERTY(double courseOverGround READ courseOverGround NOTIFY courseOverGroundChanged)
    Q_PROPERTY(double batteryTemperature READ batteryTemperature NOTIFY batteryTemperatureChanged)
    Q_PROPERTY(int batteryCycles READ batteryCycles NOTIFY batteryCyclesChanged)
    Q_PROPERTY(int batteryCapacity READ batteryCapacity NOTIFY batteryCapacityChanged)
    Q_PROPERTY(int remainingFlightTime READ remainingFlightTime NOTIFY remainingFlightTimeChanged)
    Q_PROPERTY(int cpuLoad READ cpuLoad NOTIFY cpuLoadChanged)
    Q_PROPERTY(double systemVoltage READ systemVoltage NOTIFY systemVoltageChanged)
    Q_PROPERTY(QVariantMap sensorHealth READ sensorHealth NOTIFY sensorHealthChanged)
    Q_PROPERTY(double boardTemperature READ boardTemperature NOTIFY boardTemperatureChanged)
    Q_PROPERTY(double maxAltitude READ maxAltitude NOTIFY maxAltitudeChanged)
    Q_PROPERTY(double maxGroundSpeed READ maxGroundSpeed NOTIFY maxGroundSpeedChanged)
    Q_PROPERTY(int flightTime READ flightTime NOTIFY flightTimeChanged)
    Q_PROPERTY(double totalDistance READ totalDistance NOTIFY totalDistanceChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(int statusSeverity READ statusSeverity NOTIFY statusSeverityChanged)
    Q_PROPERTY(QVariantMap magCalProgress READ magCalProgress NOTIFY magCalProgressChanged)
    Q_PROPERTY(QVariantMap magCalReport READ magCalReport NOTIFY magCalReportChanged)
    Q_PROPERTY(int accelCalPosition READ accelCalPosition NOTIFY accelCalPositionChanged)
    Q_PROPERTY(bool parameterListComplete READ parameterListComplete NOTIFY parameterListCompleteChanged)
    Q_PROPERTY(QString firmwareVersion READ firmwareVersion NOTIFY firmwareVersionChanged)
    Q_PROPERTY(QString vehicleType READ vehicleType NOTIFY vehicleTypeChanged)
    Q_PROPERTY(QString autopilotType READ autopilotType NOTIFY autopilotTypeChanged)
    Q_PROPERTY(QString softwareName READ softwareName NOTIFY softwareNameChanged)
    Q_PROPERTY(int trackPointCount READ trackPointCount NOTIFY trackPointsChanged)
    Q_PROPERTY(int parameterCount READ parameterCount NOTIFY parametersChanged)
    // The rows of the mission, the parameters and the recent status texts, as list models that
    // follow the lists in place (roles: the item's properties and `modelData`).
    Q_PROPERTY(QAbstractItemModel *waypointModel READ waypointModel CONSTANT)
    Q_PROPERTY(QAbstractItemModel *parameterModel READ parameterModel CONSTANT)
    Q_PROPERTY(QAbstractItemModel *statusMessageModel READ statusMessageModel CONSTANT)
    Q_PROPERTY(QVariantList rcChannels READ rcChannelsVariant NOTIFY rcChannelsChanged)

public:
    // Most status messages kept; the oldest goes first.
    static constexpr int kMaxStatusMessages = 50;
    // remainingFlightTime while there is no estimate (capacity, consumption or current unknown).
    static constexpr int kNoEstimate = -1;

    explicit TelemetryData(QObject *parent = nullptr);
    ~TelemetryData() override;

    // ---- Getters
    const sv::ObservableList<QGeoCoordinate> &trackPoints() const { return m_trackPoints; }
    const QGeoCoordinate &position() const { return m_position.get(); }
    double altitude() const { return m_altitude.get(); }
    double speed() const { return m_speed.get(); }
    double heading() const { return m_heading.get(); }
    double pitch() const { return m_pitch.get(); }
    double roll() const { return m_roll.get(); }
    double yaw() const { return m_yaw.get(); }
    double batteryVoltage() const { return m_batteryVoltage.get(); }
    double cellVoltage() const { return m_cellVoltage.get(); }
    double current() const { return m_current.get(); }
    int batteryLevel() const { return m_batteryLevel.get(); }
    int rcSignal() const { return m_rcSignal.get(); }
    int signalStrength() const { return m_signalStrength.get(); }
    int satelliteCount() const { return m_satelliteCount.get(); }
    int usedMah() const { return m_usedMah.get(); }
    double distance() const { return m_distance.get(); }
    const QString &flightMode() const { return m_flightMode.get(); }
    bool armed() const { return m_armed.get(); }
    double relativeAltitude() const { return m_relativeAltitude.get(); }
    double absoluteAltitude() const { return m_absoluteAltitude.get(); }
    int rssi() const { return m_rssi.get(); }
    int linkQuality() const { return m_linkQuality.get(); }
    double airSpeed() const { return m_airSpeed.get(); }
    double groundSpeed() const { return m_groundSpeed.get(); }
    const QString &landedState() const { return m_landedState.get(); }
    int totalWaypoints() const { return m_totalWaypoints.get(); }
    const QGeoCoordinate &homePosition() const { return m_homePosition.get(); }
    double homeAltitude() const { return m_homeAltitude.get(); }
    const sv::ObservableList<Waypoint> &waypoints() const { return m_waypoints; }
    const std::optional<Waypoint> &currentWaypoint() const { return m_currentWaypoint.get(); }
    int waypointCount() const { return m_waypointCount.get(); }
    const sv::ObservableList<Parameter> &parameters() const { return m_parameters; }
    int paramProgress() const { return m_paramProgress.get(); }
    const sv::ObservableList<int> &rcChannels() const { return m_rcChannels; }
    double verticalSpeed() const { return m_verticalSpeed.get(); }
    int throttle() const { return m_throttle.get(); }
    double windSpeed() const { return m_windSpeed.get(); }
    double windDirection() const { return m_windDirection.get(); }
    double vibrationX() const { return m_vibrationX.get(); }
    double vibrationY() const { return m_vibrationY.get(); }
    double vibrationZ() const { return m_vibrationZ.get(); }
    const QString &gpsFixType() const { return m_gpsFixType.get(); }
    double hdop() const { return m_hdop.get(); }
    double vdop() const { return m_vdop.get(); }
    double courseOverGround() const { return m_courseOverGround.get(); }
    double batteryTemperature() const { return m_batteryTemperature.get(); }
    int batteryCycles() const { return m_batteryCycles.get(); }
    int batteryCapacity() const { return m_batteryCapacity.get(); }
    // Seconds the battery has left at the present draw, or kNoEstimate.
    int remainingFlightTime() const { return m_remainingFlightTime.get(); }
    int cpuLoad() const { return m_cpuLoad.get(); }
    double systemVoltage() const { return m_systemVoltage.get(); }
    const QVariantMap &sensorHealth() const { return m_sensorHealth.get(); }
    double boardTemperature() const { return m_boardTemperature.get(); }
    double maxAltitude() const { return m_maxAltitude.get(); }
    double maxGroundSpeed() const { return m_maxGroundSpeed.get(); }
    int flightTime() const { return m_flightTime.get(); }
    double totalDistance() const { return m_totalDistance.get(); }
    const QString &statusText() const { return m_statusText.get(); }
    int statusSeverity() const { return m_statusSeverity.get(); }
    const sv::ObservableList<StatusMessage> &statusMessages() const { return m_statusMessages; }
    const QVariantMap &magCalProgress() const { return m_magCalProgress.get(); }
    const QVariantMap &magCalReport() const { return m_magCalReport.get(); }
    int accelCalPosition() const { return m_accelCalPosition.get(); }
    bool parameterListComplete() const { return m_parameterListComplete.get(); }
    const QString &firmwareVersion() const { return m_firmwareVersion.get(); }
    const QString &vehicleType() const { return m_vehicleType.get(); }
    const QString &autopilotType() const { return m_autopilotType.get(); }
    const QString &softwareName() const { return m_softwareName.get(); }

    int trackPointCount() const { return m_trackPoints.size(); }
    int parameterCount() const { return m_parameters.size(); }
    // Index of the parameter with this name in parameters(), or -1.
    int parameterIndex(const QString &name) const { return m_parameterIndex.value(name, -1); }
    // The parameter with this name, if received.
    std::optional<Parameter> parameter(const QString &name) const;

    QVariant currentWaypointVariant() const;
    QAbstractItemModel *waypointModel() const { return m_waypointModel; }
    QAbstractItemModel *parameterModel() const { return m_parameterModel; }
    QAbstractItemModel *statusMessageModel() const { return m_statusMessageModel; }
    QVariantList rcChannelsVariant() const;

    // ---- Setters (observable rule)
    void setPosition(const QGeoCoordinate &v);
    void setAltitude(double v);
    void setSpeed(double v);
    void setHeading(double v);
    void setPitch(double v);
    void setRoll(double v);
    void setYaw(double v);
    void setBatteryVoltage(double v);
    void setCellVoltage(double v);
    void setCurrent(double v);
    void setBatteryLevel(int v);
    void setRcSignal(int v);
    void setSignalStrength(int v);
    void setSatelliteCount(int v);
    void setUsedMah(int v);
    void setDistance(double v);
    void setFlightMode(const QString &v);
    void setArmed(bool v);
    void setRelativeAltitude(double v);
    void setAbsoluteAltitude(double v);
    void setRssi(int v);
    void setLinkQuality(int v);
    void setAirSpeed(double v);
    void setGroundSpeed(double v);
    void setLandedState(const QString &v);
    void setTotalWaypoints(int v);
    void setHomePosition(const QGeoCoordinate &v);
    void setHomeAltitude(double v);
    void setCurrentWaypoint(const std::optional<Waypoint> &v);
    void setWaypointCount(int v);
    void setParamProgress(int v);
    void setVerticalSpeed(double v);
    void setThrottle(int v);
    void setWindSpeed(double v);
    void setWindDirection(double v);
    void setVibrationX(double v);
    void setVibrationY(double v);
    void setVibrationZ(double v);
    void setGpsFixType(const QString &v);
    void setHdop(double v);
    void setVdop(double v);
    void setCourseOverGround(double v);
    void setBatteryTemperature(double v);
    void setBatteryCycles(int v);
    void setBatteryCapacity(int v);
    void setRemainingFlightTime(int v);
    void setCpuLoad(int v);
    void setSystemVoltage(double v);
    void setSensorHealth(const QVariantMap &v);
    void setBoardTemperature(double v);
    void setMaxAltitude(double v);
    void setMaxGroundSpeed(double v);
    void setFlightTime(int v);
    void setTotalDistance(double v);
    void setStatusText(const QString &v);
    void setStatusSeverity(int v);
    void setMagCalProgress(const QVariantMap &v);
    void setMagCalReport(const QVariantMap &v);
    void setAccelCalPosition(int v);
    void setParameterListComplete(bool v);
    void setFirmwareVersion(const QString &v);
    void setVehicleType(const QString &v);
    void setAutopilotType(const QString &v);
    void setSoftwareName(const QString &v);
    // A new list: always notifies.
    void setWaypoints(std::vector<Waypoint> waypoints);
    void setRcChannels(std::vector<int> channels);
    // Empties the status history in place (the status messages dialog).
    void clearStatusMessages();

    // ---- Update operations used by the protocol adapters and the telemetry service
    // position := p; then the track rule: with more than 3 satellites, the first point starts
    // the track and later points are appended once they are more than 1 m (WGS-84 geodesic,
    // rounded to whole metres) from the last track point. Invalid coordinates never enter it.
    void updatePosition(const QGeoCoordinate &p);
    void updateAttitude(double pitch, double roll, double yaw);
    void updatePitch(double v) { setPitch(v); }
    void updateRoll(double v) { setRoll(v); }
    void updateYaw(double v) { setYaw(v); }
    void updateHeading(double v) { setHeading(v); }
    void updateBattery(int level, double voltage, double current);
    // batteryVoltage := v and cellVoltage := v / 4.
    void updateBatteryVoltage(double v);
    void updateCellVoltage(double v) { setCellVoltage(v); }
    void updateBatteryCurrent(double v) { setCurrent(v); }
    void updateBatteryLevel(int v) { setBatteryLevel(v); }
    void updateBatteryConsumed(int mah) { setUsedMah(mah); }
    void updateBatteryExtendedInfo(int capacity, int remainingTime, double temperature);
    // The time left from BatteryUtil: seconds, or kNoEstimate when it has none.
    void updateRemainingFlightTime(std::optional<int> seconds) {
        setRemainingFlightTime(seconds.value_or(kNoEstimate));
    }
    // RSSI in percent (0..100) whatever the protocol: the CRSF and MSP adapters convert dBm and
    // the flight controller's raw 0..1023 value.
    void updateRssi(int v);
    void updateLinkQuality(int v);
    void updateGpsStatus(int satellites) { setSatelliteCount(satellites); }
    void updateGpsFixType(const QString &v) { setGpsFixType(v); }
    void updateGpsAccuracy(double hdop, double vdop);
    void updateCourseOverGround(double v) { setCourseOverGround(v); }
    // Metres above mean sea level.
    void updateAbsoluteAltitude(double v) { setAbsoluteAltitude(v); }
    void updateRelativeAltitude(double v) { setRelativeAltitude(v); }
    // The vehicle's home as it reports it (MAVLink HOME_POSITION).
    void updateHomePosition(const QGeoCoordinate &v) { setHomePosition(v); }
    void updateHomeAltitude(double v) { setHomeAltitude(v); }
    void updateDistance(double v) { setDistance(v); }
    // groundSpeed and its copy speed. Ground and air speed are in km/h on every protocol (the
    // MAVLink, CRSF, passthrough and MSP decoders convert); vertical and wind speed in m/s.
    void updateGroundSpeed(double v);
    void updateAirSpeed(double v) { setAirSpeed(v); }
    void updateSpeed(double groundSpeed, double airSpeed);
    void updateVerticalSpeed(double v) { setVerticalSpeed(v); }
    void updateThrottle(int v) { setThrottle(v); }
    void updateWind(double speed, double direction);
    void updateVibration(double x, double y, double z);
    void updateSystemStatus(int load, double systemVoltage, double boardTemperature);
    void updateSensorHealth(const QVariantMap &health) { setSensorHealth(health); }
    void updateFlightMode(const QString &v) { setFlightMode(v); }
    void updateArmed(bool v) { setArmed(v); }
    void updateLandedState(const QString &v) { setLandedState(v); }
    void updateRcChannels(std::vector<int> channels) { setRcChannels(std::move(channels)); }
    // statusText and statusSeverity by the observable rule; every call also appends
    // {"text", "severity", "timestamp"} to statusMessages, dropping the oldest beyond 50.
    void updateStatusText(const QString &text, int severity);
    void updateWaypoints(std::vector<Waypoint> waypoints, int count);
    void updateCurrentWaypoint(const Waypoint &w) { setCurrentWaypoint(w); }
    // Replaces the entry of the same name in place, else appends; one notification either way.
    void updateParameter(const Parameter &p);
    void updateParamProgress(int v) { setParamProgress(v); }
    void updateParameterListComplete(bool v) { setParameterListComplete(v); }
    void updateMagCalProgress(const QVariantMap &v) { setMagCalProgress(v); }
    void updateMagCalReport(const QVariantMap &v) { setMagCalReport(v); }
    void updateFirmwareVersion(const QString &v) { setFirmwareVersion(v); }
    void updateVehicleType(const QString &v) { setVehicleType(v); }
    void updateAutopilotType(const QString &v) { setAutopilotType(v); }
    void updateSoftwareName(const QString &v) { setSoftwareName(v); }

    // Link lost: every field back to its reset value (firmwareVersion becomes "未知"), except
    // totalWaypoints, magCalProgress, magCalReport and accelCalPosition, which are kept.
    void clear();
    // True while clear() runs: the changes it notifies are a reset, not news from the vehicle.
    bool isClearing() const { return m_clearing; }

signals:
    void trackPointsChanged();
    void positionChanged();
    void altitudeChanged();
    void speedChanged();
    void headingChanged();
    void pitchChanged();
    void rollChanged();
    void yawChanged();
    void batteryVoltageChanged();
    void cellVoltageChanged();
    void currentChanged();
    void batteryLevelChanged();
    void rcSignalChanged();
    void signalStrengthChanged();
    void satelliteCountChanged();
    void usedMahChanged();
    void distanceChanged();
    void flightModeChanged();
    void armedChanged();
    void relativeAltitudeChanged();
    void absoluteAltitudeChanged();
    void rssiChanged();
    void linkQualityChanged();
    void airSpeedChanged();
    void groundSpeedChanged();
    void landedStateChanged();
    void totalWaypointsChanged();
    void homePositionChanged();
    void homeAltitudeChanged();
    void waypointsChanged();
    void currentWaypointChanged();
    void waypointCountChanged();
    void parametersChanged();
    void paramProgressChanged();
    void rcChannelsChanged();
    void verticalSpeedChanged();
    void throttleChanged();
    void windSpeedChanged();
    void windDirectionChanged();
    void vibrationXChanged();
    void vibrationYChanged();
    void vibrationZChanged();
    void gpsFixTypeChanged();
    void hdopChanged();
    void vdopChanged();
    void courseOverGroundChanged();
    void batteryTemperatureChanged();
    void batteryCyclesChanged();
    void batteryCapacityChanged();
    void remainingFlightTimeChanged();
    void cpuLoadChanged();
    void systemVoltageChanged();
    void sensorHealthChanged();
    void boardTemperatureChanged();
    void maxAltitudeChanged();
    void maxGroundSpeedChanged();
    void flightTimeChanged();
    void totalDistanceChanged();
    void statusTextChanged();
    void statusSeverityChanged();
    void statusMessagesChanged();
    void magCalProgressChanged();
    void magCalReportChanged();
    void accelCalPositionChanged();
    void parameterListCompleteChanged();
    void firmwareVersionChanged();
    void vehicleTypeChanged();
    void autopilotTypeChanged();
    void softwareNameChanged();

private:
    sv::ObservableList<QGeoCoordinate> m_trackPoints;
    sv::Observable<QGeoCoordinate> m_position{QGeoCoordinate(0.0, 0.0)};
    sv::Observable<double> m_altitude{0.0};
    sv::Observable<double> m_speed{0.0};
    sv::Observable<double> m_heading{0.0};
    sv::Observable<double> m_pitch{0.0};
    sv::Observable<double> m_roll{0.0};
    sv::Observable<double> m_yaw{0.0};
    sv::Observable<double> m_batteryVoltage{0.0};
    sv::Observable<double> m_cellVoltage{0.0};
    sv::Observable<double> m_current{0.0};
    sv::Observable<int> m_batteryLevel{0};
    sv::Observable<int> m_rcSignal{0};
    sv::Observable<int> m_signalStrength{0};
    sv::Observable<int> m_satelliteCount{0};
    sv::Observable<int> m_usedMah{0};
    sv::Observable<double> m_distance{0.0};
    sv::Observable<QString> m_flightMode{QStringLiteral("UNKNOWN")};
    sv::Observable<bool> m_armed{false};
    sv::Observable<double> m_relativeAltitude{0.0};
    sv::Observable<double> m_absoluteAltitude{0.0};
    sv::Observable<int> m_rssi{0};
    sv::Observable<int> m_linkQuality{0};
    sv::Observable<double> m_airSpeed{0.0};
    sv::Observable<double> m_groundSpeed{0.0};
    sv::Observable<QString> m_landedState{QStringLiteral("UNKNOWN")};
    sv::Observable<int> m_totalWaypoints{0};
    sv::Observable<QGeoCoordinate> m_homePosition{QGeoCoordinate(0.0, 0.0)};
    sv::Observable<double> m_homeAltitude{0.0};
    sv::ObservableList<Waypoint> m_waypoints;
    sv::Observable<std::optional<Waypoint>> m_currentWaypoint{std::nullopt};
    sv::Observable<int> m_waypointCount{0};
    sv::ObservableList<Parameter> m_parameters;
    sv::Observable<int> m_paramProgress{0};
    sv::ObservableList<int> m_rcChannels;
    sv::Observable<double> m_verticalSpeed{0.0};
    sv::Observable<int> m_throttle{0};
    sv::Observable<double> m_windSpeed{0.0};
    sv::Observable<double> m_windDirection{0.0};
    sv::Observable<double> m_vibrationX{0.0};
    sv::Observable<double> m_vibrationY{0.0};
    sv::Observable<double> m_vibrationZ{0.0};
    sv::Observable<QString> m_gpsFixType{QStringLiteral("NO_GPS")};
    sv::Observable<double> m_hdop{0.0};
    sv::Observable<double> m_vdop{0.0};
    sv::Observable<double> m_courseOverGround{0.0};
    sv::Observable<double> m_batteryTemperature{0.0};
    sv::Observable<int> m_batteryCycles{0};
    sv::Observable<int> m_batteryCapacity{0};
    sv::Observable<int> m_remainingFlightTime{kNoEstimate};
    sv::Observable<int> m_cpuLoad{0};
    sv::Observable<double> m_systemVoltage{0.0};
    sv::Observable<QVariantMap> m_sensorHealth{QVariantMap()};
    sv::Observable<double> m_boardTemperature{0.0};
    sv::Observable<double> m_maxAltitude{0.0};
    sv::Observable<double> m_maxGroundSpeed{0.0};
    sv::Observable<int> m_flightTime{0};
    sv::Observable<double> m_totalDistance{0.0};
    sv::Observable<QString> m_statusText{QString()};
    sv::Observable<int> m_statusSeverity{0};
    sv::ObservableList<StatusMessage> m_statusMessages;
    sv::ObservableListModel<Waypoint> *m_waypointModel;
    sv::ObservableListModel<Parameter> *m_parameterModel;
    sv::ObservableListModel<StatusMessage> *m_statusMessageModel;
    sv::Observable<QVariantMap> m_magCalProgress{QVariantMap()};
    sv::Observable<QVariantMap> m_magCalReport{QVariantMap()};
    sv::Observable<int> m_accelCalPosition{0};
    sv::Observable<bool> m_parameterListComplete{false};
    sv::Observable<QString> m_firmwareVersion{QStringLiteral("unknown")};
    sv::Observable<QString> m_vehicleType{QStringLiteral("Unknown")};
    sv::Observable<QString> m_autopilotType{QStringLiteral("Unknown")};
    sv::Observable<QString> m_softwareName{QStringLiteral("Unknown")};

    bool m_clearing = false;
    // name -> row in m_parameters, so replace-or-append is not a scan per parameter.
    QHash<QString, int> m_parameterIndex;
};
