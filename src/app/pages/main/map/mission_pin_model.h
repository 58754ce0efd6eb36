#pragma once

#include "models/waypoint/waypoint.h"

#include <QAbstractListModel>
#include <QGeoCoordinate>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <vector>

// The mission items the flight screen draws as numbered pins: every placed item
// (Waypoint::isPlaced) after the home item (seq 0 is left out), in list order; items without a
// position or with a bad one have no pin and no leg. A mission is replaced as a whole, so the rows are too.
class MissionPinModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the home route")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
    Q_PROPERTY(QList<QGeoCoordinate> path READ path NOTIFY countChanged)

public:
    enum Role { PositionRole = Qt::UserRole + 1, LatitudeRole, LongitudeRole, SeqRole, CurrentRole };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The positions of the pins, in order: the mission line's points.
    QList<QGeoCoordinate> path() const;
    const std::vector<Waypoint> &pins() const { return m_pins; }

    // Takes the pins out of a whole mission.
    void setMission(const std::vector<Waypoint> &mission);

signals:
    void countChanged();

private:
    std::vector<Waypoint> m_pins;
};
