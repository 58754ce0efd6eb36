/*
 * Names protocol numbers as typed constants; commands are uint16_t like the command field of the
 * records, the rest uint8_t.
 */
#pragma once

// Enumeration values of the ArduPilot dialect that this system sends or looks at.

#include <cstdint>

namespace mavlink {

// MAV_CMD
namespace cmd {
inline constexpr uint16_t kDoSetMode = 176;
inline constexpr uint16_t kDoReposition = 192;
inline constexpr uint16_t kPreflightCalibration = 241;
inline constexpr uint16_t kPreflightStorage = 245;
inline constexpr uint16_t kPreflightRebootShutdown = 246;
inline constexpr uint16_t kComponentArmDisarm = 400;
inline constexpr uint16_t kSetMessageInterval = 511;
inline constexpr uint16_t kRequestMessage = 512;
inline constexpr uint16_t kDoStartMagCal = 42424;
inline constexpr uint16_t kDoAcceptMagCal = 42425;
inline constexpr uint16_t kDoCancelMagCal = 42426;
inline constexpr uint16_t kAccelcalVehiclePos = 42429;
} // namespace cmd

inline constexpr uint8_t kFrameGlobalRelativeAlt = 3;    // MAV_FRAME_GLOBAL_RELATIVE_ALT
inline constexpr uint8_t kModeFlagCustomModeEnabled = 1; // MAV_MODE_FLAG_CUSTOM_MODE_ENABLED
// Top bit of base_mode, to be tested with a mask: 0x81 has this and the custom mode bit set, so
// comparing for equality with 0x80 would miss it.
inline constexpr uint8_t kModeFlagSafetyArmed = 0x80;    // MAV_MODE_FLAG_SAFETY_ARMED
inline constexpr uint8_t kMissionAccepted = 0;           // MAV_MISSION_ACCEPTED
// Equal to the zero that an absent mission_type extension reads as, so shortened payloads count as
// this type.
inline constexpr uint8_t kMissionTypeMission = 0;        // MAV_MISSION_TYPE_MISSION
inline constexpr uint8_t kSeverityInfo = 6;              // MAV_SEVERITY_INFO
inline constexpr uint8_t kComponentAutopilot1 = 1;       // MAV_COMP_ID_AUTOPILOT1

} // namespace mavlink
