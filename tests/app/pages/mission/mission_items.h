#pragma once

#include "models/waypoint/waypoint.h"

namespace missiontest {

// A flat mission item as the vehicle's mission would hold it (autocontinue on).
inline Waypoint item(int seq, int command, double lat, double lon, double alt = 100, double p1 = 0, double p2 = 0,
                     double p3 = 0, double p4 = 0, int frame = Waypoint::kFrameRelativeAlt) {
    Waypoint w;
    w.seq = seq;
    w.position = QGeoCoordinate(lat, lon);
    w.altitude = alt;
    w.command = command;
    w.param1 = p1;
    w.param2 = p2;
    w.param3 = p3;
    w.param4 = p4;
    w.autocontinue = true;
    w.frame = frame;
    return w;
}

} // namespace missiontest
