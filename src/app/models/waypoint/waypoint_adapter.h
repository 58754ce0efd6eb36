#pragma once

#include "models/waypoint/base_waypoint.h"
#include "models/waypoint/waypoint.h"

// Converts between the flat item (planner list, storage, vehicle link) and the typed item
// (editor). The altitude reference (frame) goes both ways unchanged.
class WaypointAdapter {
public:
    static Waypoint toLegacyWaypoint(const BaseWaypoint &waypoint);
    static WaypointPtr fromLegacyWaypoint(const Waypoint &waypoint);
};
