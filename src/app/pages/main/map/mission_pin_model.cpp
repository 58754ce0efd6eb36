/*
 * Reduces a whole mission to the waypoints the map shows and serves them both as list rows and as
 * the points of a line. setMission fills m_pins, and rowCount, data and path all read that one
 * vector, so a row number and a point of the line share the same index.
 */
#include "mission_pin_model.h"

int MissionPinModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_pins.size());
}

QVariant MissionPinModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const Waypoint &w = m_pins[static_cast<size_t>(index.row())];
    switch (role) {
        case PositionRole: return QVariant::fromValue(w.position);
        case LatitudeRole: return w.position.latitude();
        case LongitudeRole: return w.position.longitude();
        case SeqRole: return w.seq;
        case CurrentRole: return w.current;
        default: return {};
    }
}

QHash<int, QByteArray> MissionPinModel::roleNames() const {
    return {{PositionRole, "position"},
            {LatitudeRole, "latitude"},
            {LongitudeRole, "longitude"},
            {SeqRole, "seq"},
            {CurrentRole, "current"}};
}

QList<QGeoCoordinate> MissionPinModel::path() const {
    QList<QGeoCoordinate> points;
    points.reserve(static_cast<qsizetype>(m_pins.size()));
    for (const Waypoint &w : m_pins)
        points << w.position;
    return points;
}

void MissionPinModel::setMission(const std::vector<Waypoint> &mission) {
    std::vector<Waypoint> pins;
    for (const Waypoint &w : mission)
        if (w.seq > 0 && w.isPlaced())
            pins.push_back(w);
    // An equal list ends here, so sending the same mission twice causes no model reset.
    if (pins == m_pins)
        return;
    beginResetModel();
    // Views may hold row indexes, so the vector is swapped only between begin and end of the
    // reset.
    m_pins = std::move(pins);
    endResetModel();
    emit countChanged();
}
