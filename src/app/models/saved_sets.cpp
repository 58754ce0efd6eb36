/*
 * Rebuilds a mission waypoint from a stored row; the row has no frame field, so the home-relative
 * frame is set here.
 */
#include "saved_sets.h"

Waypoint SavedWaypointItem::toWaypoint() const {
    Waypoint w;
    w.seq = sequenceNumber;
    w.position = QGeoCoordinate(latitude, longitude);
    w.altitude = altitude;
    w.command = command;
    w.param1 = param1;
    w.param2 = param2;
    w.param3 = param3;
    w.param4 = param4;
    w.current = current;
    w.autocontinue = autocontinue;
    w.frame = Waypoint::kFrameRelativeAlt;
    return w;
}
