#pragma once

#include "models/waypoint/base_waypoint.h"

// Builds the typed item of a MAVLink command from its raw parameters (taken by slot). A command
// without a kind gives a plain waypoint (16) with its defaults, whatever parameters were passed.
class WaypointFactory {
public:
    static WaypointPtr createWaypoint(int64_t command, const WaypointHeader &header, double param1 = 0,
                                      double param2 = 0, double param3 = 0, double param4 = 0);
};
