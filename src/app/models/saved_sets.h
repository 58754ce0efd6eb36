#pragma once

#include "models/parameter.h"
#include "models/waypoint/waypoint.h"

#include <QMetaType>
#include <QString>

#include <cstdint>

// One entry of the saved waypoint sets or saved parameter sets list.
struct SavedSetEntry {
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(int count MEMBER count)
    Q_PROPERTY(QString savedTime MEMBER savedTime)
    Q_PROPERTY(qint64 timestamp MEMBER timestamp)

public:
    QString id;
    QString name;
    int count = 0;        // items at save time
    QString savedTime;    // save time, local, "2025-03-07 09:05"
    qint64 timestamp = 0; // save time, ms since the epoch
};

// One stored row of a saved waypoint set (every column of its table).
struct SavedWaypointItem {
    int64_t id = 0;
    QString waypointSetId;
    int sequenceNumber = 0; // place in the saved list, from 0
    int command = 0;
    double latitude = 0;
    double longitude = 0;
    double altitude = 0; // above home
    double param1 = 0;   // a stored NULL (a NaN when saved) reads as NaN
    double param2 = 0;
    double param3 = 0;
    double param4 = 0;
    bool current = false;
    bool autocontinue = true;

    // The flat item again, numbered by its place; saved sets hold altitudes above home.
    Waypoint toWaypoint() const;
};

// One stored row of a saved parameter set (every column of its table).
struct SavedParameterItem {
    int64_t id = 0;
    QString parameterSetId;
    QString parameterName;
    double parameterValue = 0; // NaN comes back as NaN
    int parameterType = 0;     // MAV_PARAM_TYPE
    QString parameterDescription;
    double parameterMin = 0;
    double parameterMax = 0;

    Parameter toParameter() const {
        return Parameter(parameterName, parameterValue, parameterDescription, parameterMin, parameterMax,
                         parameterType);
    }
};

Q_DECLARE_METATYPE(SavedSetEntry)
