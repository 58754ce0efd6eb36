/*
 * Derives a flight's maxima, duration and track length from the change signals of a telemetry
 * record and a connection. attach() wires both and sets the starting values; after that the link
 * decides through startFlight() and reset() whether maxima and time are counted. The distance runs
 * separately: it follows the track's own signals, whatever the link does, and reset() leaves it
 * alone.
 */
#include "flight_totals.h"

#include "models/telemetry_data.h"
#include "states/connection_state.h"
#include "utils/map_util.h"

namespace {

double legMetres(const QGeoCoordinate &a, const QGeoCoordinate &b) {
    return MapUtil::distanceMetres(LatLng{a.latitude(), a.longitude()}, LatLng{b.latitude(), b.longitude()});
}

} // namespace

FlightTotals::FlightTotals(QObject *parent) : QObject(parent) {}

FlightTotals::~FlightTotals() { m_clock.cancel(); }

void FlightTotals::attach(TelemetryData *telemetry, ConnectionState *connection) {
    // The old watches go first, so that a former record or link can no longer change the totals,
    // and attaching the same objects again does not double the signals.
    for (const auto &c : std::as_const(m_watches))
        disconnect(c);
    m_watches.clear();
    m_telemetry = telemetry;
    m_connection = connection;
    if (telemetry) {
        m_watches << connect(telemetry, &TelemetryData::relativeAltitudeChanged, this, &FlightTotals::onAltitude);
        m_watches << connect(telemetry, &TelemetryData::groundSpeedChanged, this, &FlightTotals::onGroundSpeed);
        const auto *track = telemetry->trackPoints().notifier();
        m_watches << connect(track, &sv::ObservableListSignals::inserted, this, &FlightTotals::onTrackInserted);
        m_watches << connect(track, &sv::ObservableListSignals::removed, this, &FlightTotals::recountTrack);
        m_watches << connect(track, &sv::ObservableListSignals::replaced, this, &FlightTotals::recountTrack);
        m_watches << connect(track, &sv::ObservableListSignals::reset, this, &FlightTotals::recountTrack);
    }
    if (connection)
        m_watches << connect(connection, &ConnectionState::isConnectedChanged, this, &FlightTotals::onLinkChanged);
    reset();
    // The track may already hold points, which will send no insertion signal any more.
    recountTrack();
    if (connection && connection->isConnected())
        startFlight();
}

void FlightTotals::onLinkChanged() {
    if (m_connection && m_connection->isConnected())
        startFlight();
    else
        reset();
}

void FlightTotals::startFlight() {
    // Also cancels the clock of an earlier flight, so two never run side by side.
    reset();
    m_flying = true;
    m_linkUpMs = sv::Scheduler::current().nowMs();
    m_clock = sv::Scheduler::current().periodic(1000, this, [this] { tick(); });
    // The present values count as the first readings. m_flying must be set before this, or
    // raiseMax would ignore them.
    onAltitude();
    onGroundSpeed();
}

void FlightTotals::reset() {
    m_clock.cancel();
    m_flying = false;
    if (m_maxAltitude.assign(0.0))
        emit maxAltitudeChanged();
    if (m_maxGroundSpeed.assign(0.0))
        emit maxGroundSpeedChanged();
    if (m_flightTime.assign(0))
        emit flightTimeChanged();
}

void FlightTotals::tick() {
    if (!m_flying)
        return;
    // Time is measured from the start moment and not by counting ticks, so a late tick loses
    // nothing: 61400 ms give 61 s. A clock that was set back gives 0.
    const int64_t elapsed = sv::Scheduler::current().nowMs() - m_linkUpMs;
    if (m_flightTime.assign(elapsed > 0 ? static_cast<int>(elapsed / 1000) : 0))
        emit flightTimeChanged();
}

void FlightTotals::onAltitude() {
    if (m_telemetry)
        raiseMax(m_maxAltitude, m_telemetry->relativeAltitude(), &FlightTotals::maxAltitudeChanged);
}

void FlightTotals::onGroundSpeed() {
    if (m_telemetry)
        raiseMax(m_maxGroundSpeed, m_telemetry->groundSpeed(), &FlightTotals::maxGroundSpeedChanged);
}

// The record's reset to its start values is no news from the vehicle.
void FlightTotals::raiseMax(sv::Observable<double> &max, double value, void (FlightTotals::*changed)()) {
    // Written as a negated "greater" so that NaN is refused as well: with a maximum of 40, both 38
    // and NaN end here. The callers have already checked m_telemetry.
    if (!m_flying || m_telemetry->isClearing() || !(value > max.get()))
        return;
    if (max.assign(value))
        emit(this->*changed)();
}

// The track grows at its end point by point: each new leg is added.
void FlightTotals::onTrackInserted(int first, int last) {
    if (!m_telemetry)
        return;
    const auto &track = m_telemetry->trackPoints();
    // Points put in before the end change legs that are already counted, so the sum is built anew.
    if (last != track.size() - 1) {
        recountTrack();
        return;
    }
    double metres = m_totalDistanceM;
    // Each new point adds the leg from its predecessor: rows 5 to 6 add the legs 4-5 and 5-6.
    // Point 0 has no predecessor, hence the lower bound of 1.
    for (int i = std::max(first, 1); i <= last; ++i)
        metres += legMetres(track.at(i - 1), track.at(i));
    setDistance(metres);
}

void FlightTotals::recountTrack() {
    // Stays 0 without a record and for a track of fewer than two points.
    double metres = 0;
    if (m_telemetry) {
        const auto &track = m_telemetry->trackPoints();
        for (int i = 1; i < track.size(); ++i)
            metres += legMetres(track.at(i - 1), track.at(i));
    }
    setDistance(metres);
}

void FlightTotals::setDistance(double metres) {
    if (metres == m_totalDistanceM)
        return;
    m_totalDistanceM = metres;
    emit totalDistanceChanged();
}
