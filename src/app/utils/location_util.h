#pragma once

#include <QObject>
#include <QPointF>

#include <memory>

class QGeoPositionInfoSource;

struct LatLng {
    double latitude = 0.0;
    double longitude = 0.0;
    bool operator==(const LatLng &) const = default;
};

// A subscription to the device position. Its owner deletes it to cancel. Positions and errors
// arrive on the event loop, never from inside the constructor.
class LocationStream : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void position(double latitude, double longitude);
    void error(const QString &text);
};

// The device position through QtPositioning (high accuracy, 10 m distance filter). Without a
// position source, or with one that never answers (a desktop without a location service), it
// reports an error instead of positions.
class DeviceLocationStream final : public LocationStream {
    Q_OBJECT
public:
    // A source that has delivered nothing by then reports a time-out error.
    static constexpr int kFirstFixTimeoutMs = 30000;

    explicit DeviceLocationStream(QObject *parent = nullptr);
    ~DeviceLocationStream() override;
    bool isActive() const { return m_source != nullptr; }

private:
    std::unique_ptr<QGeoPositionInfoSource> m_source;
    bool m_hasLast = false;
    LatLng m_last;
};

class LocationUtil {
public:
    // A new subscription to the device position; its owner deletes it to cancel.
    static std::unique_ptr<LocationStream> getLocationStream() { return std::make_unique<DeviceLocationStream>(); }
    // Haversine great-circle distance on a sphere of radius 6,378,137 m.
    static double calculateDistance(const LatLng &a, const LatLng &b);
};
