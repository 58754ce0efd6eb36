#pragma once

#include "models/parameter.h"
#include "models/status_message.h"
#include "models/waypoint/waypoint.h"

#include "reactive/observable.h"
#include "reactive/observable_list.h"
#include "reactive/observable_list_model.h"
#include "reactive/observable_property.h"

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

// The one live picture of the connected vehicle. Its public face is read-only: screens and
// services observe its fields; only its TelemetryWriter (held by the telemetry service and handed
// to the protocol adapters) changes them.
//
// Every field follows the observable rule: the first assignment after creation always notifies,
// later assignments of an equal value notify nobody. For each field there is a getter x() and a
// signal xChanged(). List fields (trackPoints, waypoints, parameters, rcChannels, statusMessages)
// are sv::ObservableList: they change in place, their row signals are on x().notifier(), and
// xChanged() follows every change of the list. Replacing a whole list (waypoints, rcChannels)
// always notifies, like a new list object would.
//
// QML reads the scalar fields as properties. The two long lists are published to QML only as a
// count (trackPointCount, parameterCount); views that show their rows use a list model on the
// list's notifier, so a long flight never copies the whole track per point.
class TelemetryData : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the home route")
    SV_READONLY_PROPERTY(QGeoCoordinate, position, setPosition, QGeoCoordinate(0.0, 0.0))
    SV_READONLY_PROPERTY(double, altitude, setAltitude, 0.0)
    SV_READONLY_PROPERTY(double, speed, setSpeed, 0.0)
    SV_READONLY_PROPERTY(double, heading, setHeading, 0.0)
    SV_READONLY_PROPERTY(double, pitch, setPitch, 0.0)
    SV_READONLY_PROPERTY(double, roll, setRoll, 0.0)
    SV_READONLY_PROPERTY(double, yaw, setYaw, 0.0)
    SV_READONLY_PROPERTY(double, batteryVoltage, setBatteryVoltage, 0.0)
    SV_READONLY_PROPERTY(double, cellVoltage, setCellVoltage, 0.0)
    SV_READONLY_PROPERTY(double, current, setCurrent, 0.0)
    SV_READONLY_PROPERTY(int, batteryLevel, setBatteryLevel, 0)
    SV_READONLY_PROPERTY(int, rcSignal, setRcSignal, 0)
    SV_READONLY_PROPERTY(int, signalStrength, setSignalStrength, 0)
    SV_READONLY_PROPERTY(int, satelliteCount, setSatelliteCount, 0)
    SV_READONLY_PROPERTY(int, usedMah, setUsedMah, 0)
    SV_READONLY_PROPERTY(double, distance, setDistance, 0.0)
    SV_READONLY_PROPERTY(QString, flightMode, setFlightMode, QStringLiteral("UNKNOWN"))
    SV_READONLY_PROPERTY(bool, armed, setArmed, false)
    SV_READONLY_PROPERTY(double, relativeAltitude, setRelativeAltitude, 0.0)
    SV_READONLY_PROPERTY(double, absoluteAltitude, setAbsoluteAltitude, 0.0)
    SV_READONLY_PROPERTY(int, rssi, setRssi, 0)
    SV_READONLY_PROPERTY(int, linkQuality, setLinkQuality, 0)
    SV_READONLY_PROPERTY(double, airSpeed, setAirSpeed, 0.0)
    SV_READONLY_PROPERTY(double, groundSpeed, setGroundSpeed, 0.0)
    SV_READONLY_PROPERTY(QString, landedState, setLandedState, QStringLiteral("UNKNOWN"))
    SV_READONLY_PROPERTY(int, totalWaypoints, setTotalWaypoints, 0)
    SV_READONLY_PROPERTY(QGeoCoordinate, homePosition, setHomePosition, QGeoCoordinate(0.0, 0.0))
    SV_READONLY_PROPERTY(double, homeAltitude, setHomeAltitude, 0.0)
    SV_READONLY_PROPERTY(int, waypointCount, setWaypointCount, 0)
    SV_READONLY_PROPERTY(int, paramProgress, setParamProgress, 0)
    SV_READONLY_PROPERTY(double, verticalSpeed, setVerticalSpeed, 0.0)
    SV_READONLY_PROPERTY(int, throttle, setThrottle, 0)
    SV_READONLY_PROPERTY(double, windSpeed, setWindSpeed, 0.0)
    SV_READONLY_PROPERTY(double, windDirection, setWindDirection, 0.0)
    SV_READONLY_PROPERTY(double, vibrationX, setVibrationX, 0.0)
    SV_READONLY_PROPERTY(double, vibrationY, setVibrationY, 0.0)
    SV_READONLY_PROPERTY(double, vibrationZ, setVibrationZ, 0.0)
    SV_READONLY_PROPERTY(QString, gpsFixType, setGpsFixType, QStringLiteral("NO_GPS"))
    SV_READONLY_PROPERTY(double, hdop, setHdop, 0.0)
    SV_READONLY_PROPERTY(double, vdop, setVdop, 0.0)
    SV_READONLY_PROPERTY(double, courseOverGround, setCourseOverGround, 0.0)
    SV_READONLY_PROPERTY(double, batteryTemperature, setBatteryTemperature, 0.0)
    SV_READONLY_PROPERTY(int, batteryCycles, setBatteryCycles, 0)
    SV_READONLY_PROPERTY(int, batteryCapacity, setBatteryCapacity, 0)
    // Seconds the battery has left at the present draw, or kNoEstimate.
    SV_READONLY_PROPERTY(int, remainingFlightTime, setRemainingFlightTime, kNoEstimate)
    SV_READONLY_PROPERTY(int, cpuLoad, setCpuLoad, 0)
    SV_READONLY_PROPERTY(double, systemVoltage, setSystemVoltage, 0.0)
    SV_READONLY_PROPERTY(QVariantMap, sensorHealth, setSensorHealth, QVariantMap())
    SV_READONLY_PROPERTY(double, boardTemperature, setBoardTemperature, 0.0)
    SV_READONLY_PROPERTY(double, maxAltitude, setMaxAltitude, 0.0)
    SV_READONLY_PROPERTY(double, maxGroundSpeed, setMaxGroundSpeed, 0.0)
    SV_READONLY_PROPERTY(int, flightTime, setFlightTime, 0)
    SV_READONLY_PROPERTY(double, totalDistance, setTotalDistance, 0.0)
    SV_READONLY_PROPERTY(QString, statusText, setStatusText, QString())
    SV_READONLY_PROPERTY(int, statusSeverity, setStatusSeverity, 0)
    SV_READONLY_PROPERTY(QVariantMap, magCalProgress, setMagCalProgress, QVariantMap())
    SV_READONLY_PROPERTY(QVariantMap, magCalReport, setMagCalReport, QVariantMap())
    SV_READONLY_PROPERTY(int, accelCalPosition, setAccelCalPosition, 0)
    SV_READONLY_PROPERTY(bool, parameterListComplete, setParameterListComplete, false)
    SV_READONLY_PROPERTY(QString, firmwareVersion, setFirmwareVersion, QStringLiteral("unknown"))
    SV_READONLY_PROPERTY(QString, vehicleType, setVehicleType, QStringLiteral("Unknown"))
    SV_READONLY_PROPERTY(QString, autopilotType, setAutopilotType, QStringLiteral("Unknown"))
    SV_READONLY_PROPERTY(QString, softwareName, setSoftwareName, QStringLiteral("Unknown"))
    Q_PROPERTY(QVariant currentWaypoint READ currentWaypointVariant NOTIFY currentWaypointChanged)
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

    const sv::ObservableList<QGeoCoordinate> &trackPoints() const { return m_trackPoints; }
    const sv::ObservableList<Waypoint> &waypoints() const { return m_waypoints; }
    const std::optional<Waypoint> &currentWaypoint() const { return m_currentWaypoint.get(); }
    const sv::ObservableList<Parameter> &parameters() const { return m_parameters; }
    const sv::ObservableList<int> &rcChannels() const { return m_rcChannels; }
    const sv::ObservableList<StatusMessage> &statusMessages() const { return m_statusMessages; }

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

    // True while the writer resets the record (link lost): the changes it notifies then are a
    // reset, not news from the vehicle.
    bool isClearing() const { return m_clearing; }

signals:
    void trackPointsChanged();
    void waypointsChanged();
    void currentWaypointChanged();
    void parametersChanged();
    void rcChannelsChanged();
    void statusMessagesChanged();

private:
    friend class TelemetryWriter;

    sv::ObservableList<QGeoCoordinate> m_trackPoints;
    sv::ObservableList<Waypoint> m_waypoints;
    sv::Observable<std::optional<Waypoint>> m_currentWaypoint{std::nullopt};
    sv::ObservableList<Parameter> m_parameters;
    sv::ObservableList<int> m_rcChannels;
    sv::ObservableList<StatusMessage> m_statusMessages;
    sv::ObservableListModel<Waypoint> *m_waypointModel;
    sv::ObservableListModel<Parameter> *m_parameterModel;
    sv::ObservableListModel<StatusMessage> *m_statusMessageModel;

    bool m_clearing = false;
    // name -> row in m_parameters, so replace-or-append is not a scan per parameter.
    QHash<QString, int> m_parameterIndex;
};
