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

// A subscription to the device position (high accuracy, 10 m distance filter). On a desktop
// without a position source it reports an error instead of positions.
class LocationStream : public QObject {
    Q_OBJECT
public:
    explicit LocationStream(QObject *parent = nullptr);
    ~LocationStream() override;
    bool isActive() const { return m_source != nullptr; }

signals:
    void position(double latitude, double longitude);
    void error(const QString &text);

private:
    std::unique_ptr<QGeoPositionInfoSource> m_source;
    bool m_hasLast = false;
    LatLng m_last;
};

class LocationUtil {
public:
    // A new subscription; its owner deletes it to cancel.
    static std::unique_ptr<LocationStream> getLocationStream() { return std::make_unique<LocationStream>(); }
    // Haversine great-circle distance on a sphere of radius 6,378,137 m.
    static double calculateDistance(const LatLng &a, const LatLng &b);
};
