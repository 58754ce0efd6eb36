#pragma once

#include <QDateTime>
#include <QGeoCoordinate>
#include <QList>
#include <QMetaType>
#include <QString>

// One recorded sample of the live telemetry record. Speeds are in the record's unit.
struct FlightDataPoint {
    Q_GADGET
    Q_PROPERTY(qint64 timestampMs MEMBER timestampMs)
    Q_PROPERTY(QDateTime timestamp READ timestamp)
    Q_PROPERTY(QGeoCoordinate position MEMBER position)
    Q_PROPERTY(double altitude MEMBER altitude)
    Q_PROPERTY(double relativeAltitude MEMBER relativeAltitude)
    Q_PROPERTY(double groundSpeed MEMBER groundSpeed)
    Q_PROPERTY(double airSpeed MEMBER airSpeed)
    Q_PROPERTY(double heading MEMBER heading)
    Q_PROPERTY(double pitch MEMBER pitch)
    Q_PROPERTY(double roll MEMBER roll)
    Q_PROPERTY(double yaw MEMBER yaw)
    Q_PROPERTY(double batteryVoltage MEMBER batteryVoltage)
    Q_PROPERTY(double batteryCurrent MEMBER batteryCurrent)
    Q_PROPERTY(int batteryRemaining MEMBER batteryRemaining)
    Q_PROPERTY(QString flightMode MEMBER flightMode)
    Q_PROPERTY(bool armed MEMBER armed)
    Q_PROPERTY(int satelliteCount MEMBER satelliteCount)
    Q_PROPERTY(int rssi MEMBER rssi)
    Q_PROPERTY(int linkQuality MEMBER linkQuality)
    Q_PROPERTY(double verticalSpeed MEMBER verticalSpeed)
    Q_PROPERTY(double distanceFromHome MEMBER distanceFromHome)

public:
    // Time of the sample in ms since the Unix epoch, as stored; timestamp() gives it as a local
    // date-time. Kept as a number because turning tens of thousands of samples into local
    // times on every read costs more than the read itself.
    qint64 timestampMs = 0;
    QGeoCoordinate position{0.0, 0.0}; // degrees
    double altitude = 0;               // above mean sea level, m
    double relativeAltitude = 0;       // above home, m
    double groundSpeed = 0;
    double airSpeed = 0;
    double heading = 0; // degrees
    double pitch = 0;
    double roll = 0;
    double yaw = 0;
    double batteryVoltage = 0; // V
    double batteryCurrent = 0; // A
    int batteryRemaining = 0;  // percent
    QString flightMode;
    bool armed = false;
    int satelliteCount = 0;
    int rssi = 0;
    int linkQuality = 0;
    double verticalSpeed = 0;    // m/s
    double distanceFromHome = 0; // m

    QDateTime timestamp() const { return QDateTime::fromMSecsSinceEpoch(timestampMs); }
};

// A stored flight without its samples, for the records list.
struct FlightRecordSummary {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QDateTime startTime MEMBER startTime)
    Q_PROPERTY(int duration MEMBER duration)
    Q_PROPERTY(double maxAltitude MEMBER maxAltitude)
    Q_PROPERTY(double maxSpeed MEMBER maxSpeed)
    Q_PROPERTY(double distance MEMBER distance)

public:
    QString id;
    QDateTime startTime;
    int duration = 0;       // whole seconds
    double maxAltitude = 0; // m
    double maxSpeed = 0;    // highest ground speed, record's unit
    double distance = 0;    // m flown
};

// A stored flight with its samples, oldest first.
struct FlightRecord {
    QString id;
    QDateTime startTime;
    int duration = 0;
    double maxAltitude = 0;
    double maxSpeed = 0;
    double distance = 0;
    QList<FlightDataPoint> dataPoints;

    FlightRecordSummary summary() const { return {id, startTime, duration, maxAltitude, maxSpeed, distance}; }
};

// One page of the flights list: summaries newest first and the number of flights stored.
struct FlightRecordPage {
    QList<FlightRecordSummary> summaries;
    int totalCount = 0;
};

Q_DECLARE_METATYPE(FlightDataPoint)
Q_DECLARE_METATYPE(FlightRecordSummary)
