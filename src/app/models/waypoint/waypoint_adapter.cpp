/*
 * Copies a mission item between its flat and typed forms, field by field. Going typed, the command
 * number picks the class, so an unknown command does not survive a round trip.
 */
#include "waypoint_adapter.h"

#include "waypoint_factory.h"

Waypoint WaypointAdapter::toLegacyWaypoint(const BaseWaypoint &w) {
    Waypoint flat;
    flat.seq = static_cast<int>(w.seq());
    flat.position = w.position();
    flat.altitude = w.altitude();
    flat.command = static_cast<int>(w.command());
    // The getters give the values to send: a VTOL takeoff holding transition heading 7 puts 4 in
    // param2.
    flat.param1 = w.getParam1();
    flat.param2 = w.getParam2();
    flat.param3 = w.getParam3();
    flat.param4 = w.getParam4();
    flat.current = w.current();
    flat.autocontinue = w.autocontinue();
    flat.frame = w.frame();
    return flat;
}

WaypointPtr WaypointAdapter::fromLegacyWaypoint(const Waypoint &w) {
    const WaypointHeader header{.seq = w.seq,
                                .position = w.position,
                                .altitude = w.altitude,
                                .current = w.current,
                                .autocontinue = w.autocontinue,
                                .frame = w.frame};
    return WaypointFactory::createWaypoint(w.command, header, w.param1, w.param2, w.param3, w.param4);
}
