/*
 * Keeps a map line equal to a telemetry track while copying as little as possible. Setting either
 * the record or the line, or any track change other than an insertion, goes through resync, which
 * rewrites the whole line; insertions go through appendRows. Both paths leave in m_fed the number
 * of points the line holds, and appendRows relies on it to tell growth at the end from other
 * insertions.
 */
#include "track_line_feed.h"

#include <vector>

void TrackLineFeed::setTelemetry(TelemetryData *telemetry) {
    if (m_telemetry == telemetry)
        return;
    // Otherwise the former record would go on feeding its points into the line.
    QObject::disconnect(m_inserted);
    for (auto &c : m_other)
        QObject::disconnect(c);
    m_telemetry = telemetry;
    if (telemetry) {
        const sv::ObservableListSignals *track = telemetry->trackPoints().notifier();
        m_inserted = connect(track, &sv::ObservableListSignals::inserted, this, &TrackLineFeed::appendRows);
        m_other[0] = connect(track, &sv::ObservableListSignals::removed, this, &TrackLineFeed::resync);
        m_other[1] = connect(track, &sv::ObservableListSignals::replaced, this, &TrackLineFeed::resync);
        m_other[2] = connect(track, &sv::ObservableListSignals::reset, this, &TrackLineFeed::resync);
    }
    resync();
    emit telemetryChanged();
}

void TrackLineFeed::setPolyline(sv::map::MapPolyline *polyline) {
    if (m_polyline == polyline)
        return;
    m_polyline = polyline;
    resync();
    emit polylineChanged();
}

void TrackLineFeed::resync() {
    if (!m_polyline)
        return;
    std::vector<sv::map::GeoPoint> points;
    if (m_telemetry) {
        const auto &track = m_telemetry->trackPoints().items();
        points.reserve(track.size());
        for (const QGeoCoordinate &c : track)
            points.push_back({c.latitude(), c.longitude()});
    }
    // Without a record the vector is empty, which empties the line too.
    m_polyline->setPoints(points);
    m_fed = static_cast<int>(points.size());
}

void TrackLineFeed::appendRows(int first, int last) {
    if (!m_polyline || !m_telemetry)
        return;
    // Rows added anywhere but the end (not how a track grows) are taken as a rewrite.
    if (first != m_fed) {
        resync();
        return;
    }
    const auto &track = m_telemetry->trackPoints();
    // With m_fed at 5, an insertion of rows 5 to 6 appends two points and leaves m_fed at 7.
    for (int row = first; row <= last; ++row) {
        const QGeoCoordinate &c = track.at(row);
        m_polyline->appendPoint({c.latitude(), c.longitude()});
    }
    m_fed = last + 1;
}
