#pragma once

#include <QString>

#include <cstdint>
#include <span>

// Names and printable texts for the identity fields of MAVLink HEARTBEAT and AUTOPILOT_VERSION.
// All pure: no state, no logging, never fail.
class FormatUtil {
public:
    FormatUtil() = delete;

    // MAV_AUTOPILOT name; "Unknown (n)" outside 0..19.
    static QString formatAutopilotType(int autopilot);
    // MAV_TYPE name; "Unknown (n)" outside 0..29.
    static QString formatVehicleType(int type);
    // Short firmware name ("ArduPlane", "PX4-Copter", ...); other autopilots give the type name.
    static QString getSimpleSoftwareName(int type, int autopilot);
    // Packed version: "major.minor.patch" from bytes 3, 2 and 1; 0 gives "未知".
    static QString formatMavlinkVersion(uint32_t version);

    // Bytes up to the first 0, as text when all are printable ASCII, else as hex; "" when the
    // list is empty or starts with 0.
    static QString parseGitHash(std::span<const uint8_t> bytes);
    static QString uid2ToString(std::span<const uint8_t> bytes);
    // Two lowercase hex digits per byte, up to the first 0 byte.
    static QString bytesToHexString(std::span<const uint8_t> bytes);
};
