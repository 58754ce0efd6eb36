#pragma once

#include "models/waypoint/base_waypoint.h"

#include <limits>
#include <memory>

// The seven kinds of mission item, by MAVLink navigation command. Each names the parameter
// slots it uses (MAVLink order); the model enforces no ranges (the editor does). Every kind is
// created with its header and its own fields, e.g.
//   std::make_shared<const LandWaypoint>(header, abortAltitude, precisionLandMode, yawAngle)
// and offers one copy per field that the editor changes.
//
// `FromSlots` constructors are the shared copy path of WaypointKind; callers use the named ones.

// MAV_CMD_NAV_WAYPOINT (16).
class NormalWaypoint final : public WaypointKind<NormalWaypoint, 16> {
public:
    struct FromSlots {};
    explicit NormalWaypoint(const WaypointHeader &h, double holdTime = 0, double acceptRadius = 0,
                            double passRadius = 0, double yawAngle = std::numeric_limits<double>::quiet_NaN())
        : WaypointKind(h, {holdTime, acceptRadius, passRadius, yawAngle}) {}
    NormalWaypoint(const WaypointHeader &h, const Slots &s, FromSlots) : WaypointKind(h, s) {}

    double holdTime() const { return slot(0); }     // s held at the item
    double acceptRadius() const { return slot(1); } // m within which the item counts as reached
    double passRadius() const { return slot(2); }   // m; 0 passes through, sign gives the orbit direction
    double yawAngle() const { return slot(3); }     // degrees; NaN leaves the yaw to the vehicle

    std::shared_ptr<const NormalWaypoint> copyWithHoldTime(double v) const { return withSlot(0, v); }
    std::shared_ptr<const NormalWaypoint> copyWithAcceptRadius(double v) const { return withSlot(1, v); }
    std::shared_ptr<const NormalWaypoint> copyWithPassRadius(double v) const { return withSlot(2, v); }
    QString getDescription() const override;
};

// MAV_CMD_NAV_LOITER_TIME (19).
class LoiterTimeWaypoint final : public WaypointKind<LoiterTimeWaypoint, 19> {
public:
    struct FromSlots {};
    LoiterTimeWaypoint(const WaypointHeader &h, double loiterTime, double headingRequired, double radius,
                       double xtrackLocation)
        : WaypointKind(h, {loiterTime, headingRequired, radius, xtrackLocation}) {}
    LoiterTimeWaypoint(const WaypointHeader &h, const Slots &s, FromSlots) : WaypointKind(h, s) {}

    double loiterTime() const { return slot(0); }      // s
    double headingRequired() const { return slot(1); } // 0 or 1
    double radius() const { return slot(2); }          // m, sign gives the direction
    double xtrackLocation() const { return slot(3); }  // 0 exit from the centre, 1 from the circle

    std::shared_ptr<const LoiterTimeWaypoint> copyWithLoiterTime(double v) const { return withSlot(0, v); }
    std::shared_ptr<const LoiterTimeWaypoint> copyWithHeadingRequired(double v) const { return withSlot(1, v); }
    std::shared_ptr<const LoiterTimeWaypoint> copyWithRadius(double v) const { return withSlot(2, v); }
    std::shared_ptr<const LoiterTimeWaypoint> copyWithXtrackLocation(double v) const { return withSlot(3, v); }
    QString getDescription() const override;
};

// MAV_CMD_NAV_RETURN_TO_LAUNCH (20): no parameters.
class RTLWaypoint final : public WaypointKind<RTLWaypoint, 20> {
public:
    struct FromSlots {};
    explicit RTLWaypoint(const WaypointHeader &h) : WaypointKind(h, {0, 0, 0, 0}) {}
    RTLWaypoint(const WaypointHeader &h, const Slots &s, FromSlots) : WaypointKind(h, s) {}
    QString getDescription() const override;
};

// MAV_CMD_NAV_LAND (21).
class LandWaypoint final : public WaypointKind<LandWaypoint, 21> {
public:
    struct FromSlots {};
    LandWaypoint(const WaypointHeader &h, double abortAltitude, double precisionLandMode, double yawAngle)
        : WaypointKind(h, {abortAltitude, precisionLandMode, 0, yawAngle}) {}
    LandWaypoint(const WaypointHeader &h, const Slots &s, FromSlots) : WaypointKind(h, s) {}

    double abortAltitude() const { return slot(0); }     // m, lowest altitude after an aborted landing
    double precisionLandMode() const { return slot(1); } // 0 normal, 1 opportunistic, 2 required
    double yawAngle() const { return slot(3); }          // degrees

    std::shared_ptr<const LandWaypoint> copyWithAbortAltitude(double v) const { return withSlot(0, v); }
    std::shared_ptr<const LandWaypoint> copyWithPrecisionLandMode(double v) const { return withSlot(1, v); }
    std::shared_ptr<const LandWaypoint> copyWithYawAngle(double v) const { return withSlot(3, v); }
    QString getDescription() const override;
};

// MAV_CMD_NAV_LOITER_TO_ALT (31).
class LoiterToAltWaypoint final : public WaypointKind<LoiterToAltWaypoint, 31> {
public:
    struct FromSlots {};
    LoiterToAltWaypoint(const WaypointHeader &h, double headingRequired, double radius, double xtrackLocation = 0)
        : WaypointKind(h, {headingRequired, radius, 0, xtrackLocation}) {}
    LoiterToAltWaypoint(const WaypointHeader &h, const Slots &s, FromSlots) : WaypointKind(h, s) {}

    double headingRequired() const { return slot(0); } // 0 or 1
    double radius() const { return slot(1); }          // m
    double xtrackLocation() const { return slot(3); }  // 0 or 1

    std::shared_ptr<const LoiterToAltWaypoint> copyWithHeadingRequired(double v) const { return withSlot(0, v); }
    std::shared_ptr<const LoiterToAltWaypoint> copyWithRadius(double v) const { return withSlot(1, v); }
    std::shared_ptr<const LoiterToAltWaypoint> copyWithXtrackLocation(double v) const { return withSlot(3, v); }
    QString getDescription() const override;
};

// MAV_CMD_NAV_VTOL_TAKEOFF (84).
class VTOLTakeoffWaypoint final : public WaypointKind<VTOLTakeoffWaypoint, 84> {
public:
    struct FromSlots {};
    VTOLTakeoffWaypoint(const WaypointHeader &h, double transitionHeading, double yawAngle)
        : WaypointKind(h, {0, transitionHeading, 0, yawAngle}) {}
    VTOLTakeoffWaypoint(const WaypointHeader &h, const Slots &s, FromSlots) : WaypointKind(h, s) {}

    // 0 vehicle default, 1 towards the next item, 2 takeoff heading, 3 `yawAngle`, 4 current
    // heading. Kept as given; only the parameter sent is clamped to that range.
    double transitionHeading() const { return slot(1); }
    double yawAngle() const { return slot(3); }
    double getParam2() const override;

    std::shared_ptr<const VTOLTakeoffWaypoint> copyWithTransitionHeading(double v) const { return withSlot(1, v); }
    std::shared_ptr<const VTOLTakeoffWaypoint> copyWithYawAngle(double v) const { return withSlot(3, v); }
    QString getDescription() const override;
};

// MAV_CMD_NAV_VTOL_LAND (85).
class VTOLLandWaypoint final : public WaypointKind<VTOLLandWaypoint, 85> {
public:
    struct FromSlots {};
    VTOLLandWaypoint(const WaypointHeader &h, double landBehavior, double approachAltitude, double yawAngle)
        : WaypointKind(h, {landBehavior, 0, approachAltitude, yawAngle}) {}
    VTOLLandWaypoint(const WaypointHeader &h, const Slots &s, FromSlots) : WaypointKind(h, s) {}

    double landBehavior() const { return slot(0); }     // 0 default, 1 fixed-wing descent, 2 hover descent
    double approachAltitude() const { return slot(2); } // m
    double yawAngle() const { return slot(3); }         // degrees

    std::shared_ptr<const VTOLLandWaypoint> copyWithLandBehavior(double v) const { return withSlot(0, v); }
    std::shared_ptr<const VTOLLandWaypoint> copyWithApproachAltitude(double v) const { return withSlot(2, v); }
    std::shared_ptr<const VTOLLandWaypoint> copyWithYawAngle(double v) const { return withSlot(3, v); }
    QString getDescription() const override;
};
