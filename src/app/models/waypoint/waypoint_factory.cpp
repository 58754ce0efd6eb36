/*
 * Picks the item class by command number and passes on just the parameters that class has a field
 * for.
 */
#include "waypoint_factory.h"

#include "waypoint_types/waypoint_kinds.h"

#include <memory>

WaypointPtr WaypointFactory::createWaypoint(int64_t command, const WaypointHeader &h, double p1, double p2, double p3,
                                            double p4) {
    switch (command) {
        case NormalWaypoint::kCommand: return std::make_shared<const NormalWaypoint>(h, p1, p2, p3, p4);
        case LoiterTimeWaypoint::kCommand: return std::make_shared<const LoiterTimeWaypoint>(h, p1, p2, p3, p4);
        case RTLWaypoint::kCommand: return std::make_shared<const RTLWaypoint>(h);
        // p3 is dropped here because landing does not use that slot; the constructor stores 0 in
        // it.
        case LandWaypoint::kCommand: return std::make_shared<const LandWaypoint>(h, p1, p2, p4);
        case LoiterToAltWaypoint::kCommand: return std::make_shared<const LoiterToAltWaypoint>(h, p1, p2, p4);
        case VTOLTakeoffWaypoint::kCommand: return std::make_shared<const VTOLTakeoffWaypoint>(h, p2, p4);
        case VTOLLandWaypoint::kCommand: return std::make_shared<const VTOLLandWaypoint>(h, p1, p3, p4);
        // Only the header is kept, so the item reports command 16 from here on.
        default: return std::make_shared<const NormalWaypoint>(h);
    }
}
