#pragma once

#include <reactive/observable.h>

#include <QGeoCoordinate>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The flight screen's map as its controller keeps it: the camera controller the map item uses,
// the centre and zoom recorded at chosen moments (not a live copy of the camera), the flight
// screen's own home point and the follow switch. The home here is never sent to the vehicle; it
// takes the vehicle's reported home when that arrives or changes.
class MapState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the home route")
    Q_PROPERTY(QObject *mapController READ mapController NOTIFY mapControllerChanged)
    Q_PROPERTY(QGeoCoordinate center READ center NOTIFY centerChanged)
    Q_PROPERTY(double zoom READ zoom NOTIFY zoomChanged)
    Q_PROPERTY(QGeoCoordinate homePosition READ homePosition NOTIFY homePositionChanged)
    Q_PROPERTY(bool initialPositionSet READ initialPositionSet NOTIFY initialPositionSetChanged)
    Q_PROPERTY(bool followAircraft READ followAircraft NOTIFY followAircraftChanged)

public:
    static constexpr double kStartLatitude = 39.9042;
    static constexpr double kStartLongitude = 116.4074;
    static constexpr double kStartZoom = 16;

    explicit MapState(QObject *parent = nullptr) : QObject(parent) {}

    QObject *mapController() const { return m_mapController; }
    QGeoCoordinate center() const { return m_center; }
    double zoom() const { return m_zoom; }
    QGeoCoordinate homePosition() const { return m_homePosition; }
    bool initialPositionSet() const { return m_initialPositionSet; }
    bool followAircraft() const { return m_followAircraft; }

    void setMapController(QObject *v);
    void setCenter(const QGeoCoordinate &v);
    void setZoom(double v);
    void setHomePosition(const QGeoCoordinate &v);
    void setInitialPositionSet(bool v);
    void setFollowAircraft(bool v);

signals:
    void mapControllerChanged();
    void centerChanged();
    void zoomChanged();
    void homePositionChanged();
    void initialPositionSetChanged();
    void followAircraftChanged();

private:
    sv::Observable<QObject *> m_mapController{nullptr};
    sv::Observable<QGeoCoordinate> m_center{QGeoCoordinate(kStartLatitude, kStartLongitude)};
    sv::Observable<double> m_zoom{kStartZoom};
    sv::Observable<QGeoCoordinate> m_homePosition{QGeoCoordinate(kStartLatitude, kStartLongitude)};
    sv::Observable<bool> m_initialPositionSet{false};
    sv::Observable<bool> m_followAircraft{false};
};
