#pragma once

#include <reactive/observable.h>
#include <reactive/scheduler.h>

#include <QGeoCoordinate>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <cstdint>

class ConnectionState;
class TelemetryData;

// The totals of the flight under way, kept by the flight screen from the moment the link comes
// up: the highest altitude above home and the highest ground speed seen, the time since the link
// came up and the length of the record's track. The record itself never carries these, so they
// are counted here from its changes. A link that goes down sets every total back to 0; the next
// link starts counting again.
class FlightTotals : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the home route")
    Q_PROPERTY(double maxAltitude READ maxAltitude NOTIFY maxAltitudeChanged)
    Q_PROPERTY(double maxGroundSpeed READ maxGroundSpeed NOTIFY maxGroundSpeedChanged)
    Q_PROPERTY(int flightTime READ flightTime NOTIFY flightTimeChanged)
    Q_PROPERTY(double totalDistance READ totalDistance NOTIFY totalDistanceChanged)

public:
    explicit FlightTotals(QObject *parent = nullptr);
    ~FlightTotals() override;

    // Starts following the record and the link; a link already up counts from now.
    void attach(TelemetryData *telemetry, ConnectionState *connection);

    // Metres above home.
    double maxAltitude() const { return m_maxAltitude.get(); }
    // The record's ground-speed unit, km/h.
    double maxGroundSpeed() const { return m_maxGroundSpeed.get(); }
    // Whole seconds since the link came up; 0 without a link.
    int flightTime() const { return m_flightTime.get(); }
    // Kilometres along the track, every leg unrounded.
    double totalDistance() const { return m_totalDistanceM / 1000.0; }

signals:
    void maxAltitudeChanged();
    void maxGroundSpeedChanged();
    void flightTimeChanged();
    void totalDistanceChanged();

private:
    void onLinkChanged();
    void startFlight();
    void reset();
    void tick();
    void onAltitude();
    void onGroundSpeed();
    void raiseMax(sv::Observable<double> &max, double value, void (FlightTotals::*changed)());
    void onTrackInserted(int first, int last);
    void recountTrack();
    void setDistance(double metres);

    QPointer<TelemetryData> m_telemetry;
    QPointer<ConnectionState> m_connection;
    QList<QMetaObject::Connection> m_watches;
    sv::TimerHandle m_clock;
    int64_t m_linkUpMs = 0;
    bool m_flying = false;
    sv::Observable<double> m_maxAltitude{0.0};
    sv::Observable<double> m_maxGroundSpeed{0.0};
    sv::Observable<int> m_flightTime{0};
    double m_totalDistanceM = 0;
};
