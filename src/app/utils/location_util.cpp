/*
 * Measures distances between coordinates and turns position updates from QtPositioning into a
 * thinned stream of fixes. The constructor wires the source's signals to the stream's own signals
 * before it starts updates, and the last reported fix is the only state the distance filter needs.
 */
#include "location_util.h"

#include <QGeoCoordinate>
#include <QGeoPositionInfoSource>

#include <reactive/scheduler.h>

#include <cmath>

namespace {
constexpr double kEarthRadius = 6378137.0;
constexpr double kDistanceFilterM = 10.0;
constexpr double kPi = 3.14159265358979323846;
} // namespace

double LocationUtil::calculateDistance(const LatLng &a, const LatLng &b) {
    const double rad = kPi / 180.0;
    const double phi1 = a.latitude * rad, phi2 = b.latitude * rad;
    const double dPhi = phi2 - phi1;
    const double dLambda = (b.longitude - a.longitude) * rad;
    // One degree of latitude alone gives h = sin²(0.5°) and a result of about 111,319 m.
    const double h =
        std::pow(std::sin(dPhi / 2), 2) + std::pow(std::sin(dLambda / 2), 2) * std::cos(phi1) * std::cos(phi2);
    // Rounding can lift h just above 1 for opposite points, and asin would then return NaN.
    return 2 * kEarthRadius * std::asin(std::sqrt(std::min(1.0, h)));
}

DeviceLocationStream::DeviceLocationStream(QObject *parent) : LocationStream(parent) {
    // No QObject parent is passed because the unique_ptr owns the source.
    m_source.reset(QGeoPositionInfoSource::createDefaultSource(nullptr));
    if (!m_source) {
        // Deferred to the event loop so that the creator can connect to error first.
        sv::Scheduler::current().singleShot(0, this, [this] { emit error(QStringLiteral("no position source")); });
        return;
    }
    m_source->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
    connect(m_source.get(), &QGeoPositionInfoSource::positionUpdated, this, [this](const QGeoPositionInfo &info) {
        const LatLng p{info.coordinate().latitude(), info.coordinate().longitude()};
        // Measured from the last reported fix, not the last received one, so slow movement adds
        // up: at 4 m a step, the third step (12 m) is reported.
        if (m_hasLast && LocationUtil::calculateDistance(m_last, p) < kDistanceFilterM)
            return;
        m_hasLast = true;
        m_last = p;
        emit position(p.latitude, p.longitude);
    });
    connect(m_source.get(), &QGeoPositionInfoSource::errorOccurred, this,
            [this](QGeoPositionInfoSource::Error e) { emit error(QStringLiteral("position error %1").arg(int(e))); });
    m_source->startUpdates();
    // A source that never delivers (a desktop without a location service) reports a time-out
    // through errorOccurred instead of staying silent for ever.
    m_source->requestUpdate(kFirstFixTimeoutMs);
}

// Defined here because the header only forward-declares the source type that unique_ptr must
// delete.
DeviceLocationStream::~DeviceLocationStream() = default;
