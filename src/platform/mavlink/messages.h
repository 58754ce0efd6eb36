/*
 * Describes each message as a plain struct whose fields() tuple drives the rest at compile time.
 * Layout<M> turns that tuple into offsets, lengths and the checksum extra; decodePayload and
 * encodePayload walk the same tuple to copy members from and to the wire. The struct's memory
 * layout plays no part, but the order in fields() does: it breaks ties between base fields of
 * equal size and fixes the order of extensions. A new record also has to be added to
 * KnownMessages, the list that is compared with the dialect table.
 */
#pragma once

// Record types of the ArduPilot-dialect messages this system receives or sends. Each record lists
// its fields with the names and in the order of the message definition; extension fields are
// marked as such. Wire layout and checksum extra follow from that list (message_def.h).

#include "mavlink/message_def.h"

#include <array>
#include <cstdint>
#include <string_view>

// The # operator makes the member's own spelling the field name, and that text goes into the
// checksum extra. Renaming a member therefore changes the input of kCrcExtra, which is compared
// with the dialect table. Each record aliases itself as Self so that one macro fits them all.
#define MAVLINK_F(member) ::mavlink::field(#member, &Self::member)
// Sets the extension flag, which takes the field out of the size sort, the checksum extra and
// kMinLength. Neither the names nor the order of extensions reach the checksum, so both have to be
// copied from the definition with care.
#define MAVLINK_X(member) ::mavlink::extension(#member, &Self::member)

namespace mavlink {

// Nine payload bytes. custom_mode is the one 4-byte field, so it moves to offset 0 and the single
// bytes follow in declared order: type 4, autopilot 5, base_mode 6, system_status 7,
// mavlink_version 8.
struct Heartbeat {
    using Self = Heartbeat;
    static constexpr uint32_t kId = 0;
    static constexpr std::string_view kName = "HEARTBEAT";
    uint8_t type = 0;
    uint8_t autopilot = 0;
    uint8_t base_mode = 0;
    uint32_t custom_mode = 0;
    uint8_t system_status = 0;
    // The checksum extra takes its type text from the C++ type, so this has to stay a uint8_t to
    // match the definition.
    uint8_t mavlink_version = 0; // "uint8_t_mavlink_version": a uint8_t on the wire
    // Must stay constexpr, because Layout calls it while computing its constants. A member left
    // out here would be neither written nor read, and the payload lengths would change with it.
    static constexpr auto fields() {
        return std::tuple{MAVLINK_F(type),        MAVLINK_F(autopilot),     MAVLINK_F(base_mode),
                          MAVLINK_F(custom_mode), MAVLINK_F(system_status), MAVLINK_F(mavlink_version)};
    }
};

// 31 base bytes, 43 with extensions. The three sensor masks take 0 to 11, the nine 2-byte fields
// 12 to 29, and battery_remaining, though declared among them, ends the base part at 30. The
// extensions start at the odd offset 31, which works because loads and stores go through memcpy.
struct SysStatus {
    using Self = SysStatus;
    static constexpr uint32_t kId = 1;
    static constexpr std::string_view kName = "SYS_STATUS";
    uint32_t onboard_control_sensors_present = 0;
    uint32_t onboard_control_sensors_enabled = 0;
    uint32_t onboard_control_sensors_health = 0;
    uint16_t load = 0;
    uint16_t voltage_battery = 0;
    int16_t current_battery = 0;
    // Signed because MAVLink uses -1 for an unknown charge; test for a negative value before using
    // it as a percentage.
    int8_t battery_remaining = 0;
    uint16_t drop_rate_comm = 0;
    uint16_t errors_comm = 0;
    uint16_t errors_count1 = 0;
    uint16_t errors_count2 = 0;
    uint16_t errors_count3 = 0;
    uint16_t errors_count4 = 0;
    uint32_t onboard_control_sensors_present_extended = 0;
    uint32_t onboard_control_sensors_enabled_extended = 0;
    uint32_t onboard_control_sensors_health_extended = 0;
    static constexpr auto fields() {
        return std::tuple{MAVLINK_F(onboard_control_sensors_present),
                          MAVLINK_F(onboard_control_sensors_enabled),
                          MAVLINK_F(onboard_control_sensors_health),
                          MAVLINK_F(load),
                          MAVLINK_F(voltage_battery),
                          MAVLINK_F(current_battery),
                          MAVLINK_F(battery_remaining),
                          MAVLINK_F(drop_rate_comm),
                          MAVLINK_F(errors_comm),
                          MAVLINK_F(errors_count1),
                          MAVLINK_F(errors_count2),
                          MAVLINK_F(errors_count3),
                          MAVLINK_F(errors_count4),
                          MAVLINK_X(onboard_control_sensors_present_extended),
                          MAVLINK_X(onboard_control_sensors_enabled_extended),
                          MAVLINK_X(onboard_control_sensors_health_extended)};
    }
};

// 20 bytes: param_index leads at 0, the targets follow at 2 and 3, and param_id fills 4 to 19.
struct ParamRequestRead {
    using Self = ParamRequestRead;
    static constexpr uint32_t kId = 20;
    static constexpr std::string_view kName = "PARAM_REQUEST_READ";
    uint8_t target_system = 0;
    uint8_t target_component = 0;
    // A name of exactly 16 characters has no terminating zero, so bound its length by the array
    // size. The {} initialiser zero-fills the array, which leaves a shorter name terminated.
    std::array<char, 16> param_id{};
    // MAVLink takes -1 to mean a lookup by param_id. The default 0 is a real index, so a request
    // by name must set this to -1.
    int16_t param_index = 0;
    static constexpr auto fields() {
        return std::tuple{MAVLINK_F(target_system), MAVLINK_F(target_component), MAVLINK_F(param_id),
                          MAVLINK_F(param_index)};
    }
};

// Carries just the two address bytes; the vehicle answers with a series of ParamValue messages.
struct ParamRequestList {
    using Self = ParamRequestList;
    static constexpr uint32_t kId = 21;
    static constexpr std::string_view kName = "PARAM_REQUEST_LIST";
    uint8_t target_system = 0;
    uint8_t target_component = 0;
    static constexpr auto fields() { return std::tuple{MAVLINK_F(target_system), MAVLINK_F(target_component)}; }
};

// 25 bytes. Arrays sort by element size and not by total size, so the 16-byte param_id counts as
// 1-byte data: param_value 0, param_count 4, param_index 6, param_id 8 to 23, param_type 24.
struct ParamValue {
    using Self = ParamValue;
    static constexpr uint32_t kId = 22;
    static constexpr std::string_view kName = "PARAM_VALUE";
    std::array<char, 16> param_id{};
    float param_value = 0;
    uint8_t param_type = 0;
    uint16_t param_count = 0;
    uint16_t param_index = 0;
    static constexpr auto fields() {
        return std::tuple{MAVLINK_F(param_id), MAVLINK_F(param_value), MAVLINK_F(param_type), MAVLINK_F(param_count),
                          MAVLINK_F(param_index)};
    }
};

// 23 bytes: param_value 0, targets 4 and 5, param_id 6 to 21, param_type 22. There is no index
// field, so the parameter is identified by name alone.
struct ParamSet {
    using Self = ParamSet;
    static constexpr uint32_t kId = 23;
    static constexpr std::string_view kName = "PARAM_SET";
    uint8_t target_system = 0;
    uint8_t target_component = 0;
    std::array<char, 16> param_id{};
    float param_value = 0;
    uint8_t param_type = 0;
    static constexpr auto fields() {
        return std::tuple{MAVLINK_F(target_system), MAVLINK_F(target_component), MAVLINK_F(param_id),
                          MAVLINK_F(param_value), MAVLINK_F(param_type)};
    }
};

// 30 base bytes, 52 with extensions. The sort gives time_usec 0, lat, lon and alt 8 to 19, the
// four 2-byte fields 20 to 27, fix_type 28 and satellites_visible 29. The extensions keep their
// declared order from 30 on, ending with yaw at 50.
struct GpsRawInt {
    using Self = GpsRawInt;
    static constexpr uint32_t kId = 24;
    static constexpr std::string_view kName = "GPS_RAW_INT";
    uint64_t time_usec = 0;
    uint8_t fix_type = 0;
    // Degrees times 1e7, so 12.5 degrees is 125000000; the integer keeps digits that a float would
    // round away.
    int32_t lat = 0;
    int32_t lon = 0;
    int32_t alt = 0;
    uint16_t eph = 0;
    uint16_t epv = 0;
    uint16_t vel = 0;
    uint16_t cog = 0;
    uint8_t satellites_visible = 0;
    int32_t alt_ellipsoid = 0;
    uint32_t h_acc = 0;
    uint32_t v_acc = 0;
    uint32_t vel_acc = 0;
    uint32_t hdg_acc = 0;
    uint16_t yaw = 0;
    static constexpr auto fields() {
        return std::tuple{MAVLINK_F(time_usec),     MAVLINK_F(fix_type),
                          MAVLINK_F(lat),           MAVLINK_F(lon),
                          MAVLINK_F(alt),           MAVLINK_F(eph),
                          MAVLINK_F(epv),           MAVLINK_F(vel),
                          MAVLINK_F(cog),           MAVLINK_F(satellites_visible),
                          MAVLINK_X(alt_ellipsoid), MAVLINK_X(h_acc),
                          MAVLINK_X(v_acc),         MAVLINK_X(vel_acc),
                          MAVLINK_X(hdg_acc),       MAVLINK_X(yaw)};
    }
};

// 101 bytes. With 1-byte elements throughout, the sort leaves the declared order untouched: the
// count at 0, then five arrays of 20 at 1, 21, 41, 61 and 81.
struct GpsStatus {
    using Self = GpsStatus;
    static constexpr uint32_t kId = 25;
    static constexpr std::string_view kName = "GPS_STATUS";
    // Can hold values up to 255 while the arrays below have 20 entries, so limit it before using
    // it as a loop bound.
    uint8_t satellites_visible = 0;
    std::array<uint8_t, 20> satellite_prn{};
    std::array<uint8_t, 20> satellite_used{};
    std::array<uint8_t, 20> satellite_elevation{};
    std::array<uint8_t, 20> satellite_azimuth{};
    std::array<uint8_t, 20> satellite_snr{};
    static constexpr auto fields() {
        return std::tuple{MAVLINK_F(satellites_visible),  MAVLINK_F(satellite_prn),     MAVLINK_F(satellite_used),
                          MAVLINK_F(satellite_elevation), MAVLINK_F(satellite_azimuth), MAVLINK_F(satellite_snr)};
    }
};

// 14 base bytes, 16 in full. A MAVLink 1 payload ends after temperature, and
// temperature_press_diff then reads 0.
struct ScaledPressure {
    using Self = ScaledPressure;
    static constexpr uint32_t kId = 29;
    static constexpr std::string_view kName = "SCALED_PRESSURE";
    uint32_t time_boot_ms = 0;
    float press_abs = 0;
    float press_diff = 0;
    int16_t temperature = 0;
    int16_t temperature_press_diff = 0;
    static constexpr auto fields() {
        return std::tuple{MAVLINK_F(time_boot_ms), MAVLINK_F(press_abs), MAVLINK_F(press_diff), MAVLINK_F(temperature),
                          MAVLINK_X(temperature_press_diff)};
    }
};

// Seven 4-byte fields, 28 bytes. Sizes are equal, so the stable sort keeps the declared order and
// each offset is four times the field's index: yaw, index 3, is at 12.
struct Attitude {
    using Self = Attitude;
    static constexpr uint32_t kId = 30;
    static constexpr std::string_view kName = "ATTITUDE";
    uint32_t time_boot_ms = 0;
    float roll = 0;
    float pitch = 0;
    float yaw = 0;
    float rollspeed = 0;
    float pitchspeed = 0;
    float yawspeed = 0;
    static constexpr auto fields() {
        return std::tuple{MAVLINK_F(time_boot_ms), MAVLINK_F(roll),       MAVLINK_F(pitch),   MAVLINK_F(yaw),
                          MAVLINK_F(rollspeed),    MAVLINK_F(pitchspeed), MAVLINK_F(yawspeed)};
    }
};

// 28 bytes, declared largest first, so wire order equals declared order: five 4-byte fields up to
// 19, then vx 20, vy 22, vz 24 and hdg 26.
struct GlobalPositionInt {
    using Self = GlobalPositionInt;
    static constexpr uint32_t kId = 33;
    static constexpr std::string_view kName = "GLOBAL_POSITION_INT";
    uint32_t time_boot_ms = 0;
    int32_t lat = 0;
    int32_t lon = 0;
    int32_t alt = 0;
    int32_t relative_alt = 0;
    int16_t vx = 0;
    int16_t vy = 0;
    int16_t vz = 0;
    // Hundredths of a degree, with 65535 for unknown; check for that value before scaling.
    uint16_t hdg = 0;
    static constexpr auto fields() {
        return std::tuple{MAVLINK_F(time_boot_ms), MAVLINK_F(lat),          MAVLINK_F(lon),
                          MAVLINK_F(alt),          MAVLINK_F(relative_alt), MAVLINK_F(vx),
                          MAVLINK_F(vy),           MAVLINK_F(vz),           MAVLINK_F(hdg)};
    }
};

// 22 bytes. Channel n is at 4 + 2 * (n - 1), which puts chan8_raw at 18; port, although declared
// second, follows at 20 and rssi at 21.
struct RcChannelsRaw {
    using Self = RcChannelsRaw;
    static constexpr uint32_t kId = 35;
    static constexpr std::string_view kName = "RC_CHANNELS_RAW";
    uint32_t time_boot_ms = 0;
    uint8_t port = 0;
    uint16_t chan1_raw = 0;
    uint16_t chan2_raw = 0;
    uint16_t chan3_raw = 0;
    uint16_t chan4_raw = 0;
    uint16_t chan5_raw = 0;
    uint16_t chan6_raw = 0;
    uint16_t chan7_raw = 0;
    uint16_t chan8_raw = 0;
    uint8_t rssi = 0;
    static constexpr auto fields() {
        return std::tuple{MAVLINK_F(time_boot_ms), MAVLINK_F(port),      MAVLINK_F(chan1_raw), MAVLINK_F(chan2_raw),
                          MAVLINK_F(chan3_raw),    MAVLINK_F(chan4_raw), MAVLINK_F(chan5_raw), MAVLINK_F(chan6_raw),
                          MAVLINK_F(chan7_raw),    MAVLINK_F(chan8_raw), MAVLINK_F(rssi)};
    }
};

// 37 base bytes, 38 with mission_type. param1 to param4 and x, y, z take 0 to 27, seq 28, command
// 30, and the five single bytes 32 to 36.
struct MissionItem {
    using Self = MissionItem;
    static constexpr uint32_t kId = 39;
    static constexpr std::string_view kName = "MISSION_ITEM";
    uint8_t target_system = 0;
    uint8_t target_component = 0;
    uint16_t seq = 0;
    uint8_t frame = 0;
    uint16_t command = 0;
    uint8_t current = 0;
    uint8_t autocontinue = 0;
    float param1 = 0;
    float param2 = 0;
    float param3 = 0;
    float param4 = 0;
    // A float has 24 significant bits: for a coordinate near 100 degrees the step is about 7.6e-6
    // degrees, close to a metre on the ground. MissionItemInt avoids that loss.
    float x = 0;
    float y = 0;
    float z = 0;
    uint8_t mission_type = 0;
    static constexpr auto fields() {
        return std::tuple{MAVLINK_F(target_system),
                          MAVLINK_F(target_component),
                          MAVLINK_F(seq),
                          MAVLINK_F(frame),
                          MAVLINK_F(command),
                          MAVLINK_F(current),
                          MAVLINK_F(autocontinue),
                          MAVLINK_F(param1),
                          MAVLINK_F(param2),
                          MAVLINK_F(param3),
                          MAVLINK_F(param4),
                          MAVLINK_F(x),
                          MAVLINK_F(y),
                          MAVLINK_F(z),
                          MAVLINK_X(mission_type)};
    }
};

// 4 base bytes, 5 in full: seq 0, targets 2 and 3, mission_type 4.
struct MissionRequest {
    using Self = MissionRequest;
    static constexpr uint32_t kId = 40;
    static constexpr std::string_view kName = "MISSION_REQUEST";
    uint8_t target_system = 0;
    uint8_t target_component = 0;
    uint16_t seq = 0;
    uint8_t mission_type = 0;
    static constexpr auto fields() {
        return std::tuple{MAVLINK_F(target_system), MAVLINK_F(target_component), MAVLINK_F(seq),
                          MAVLINK_X(mission_type)};
    }
};

// seq alone is the base part, so a MAVLink 1 payload has 2 bytes against 6 in full, and total,
// mission_state and mission_mode then read 0.
struct MissionCurrent {
    using Self = MissionCurrent;
    static constexpr uint32_t kId = 42;
    static constexpr std::string_view kName = "MISSION_CURRENT";
    uint16_t seq = 0;
    uint16_t total = 0;
    uint8_t mission_state = 0;
    uint8_t mission_mode = 0;
    static constexpr auto fields() {
        return std::tuple{MAVLINK_F(seq), MAVLINK_X(total), MAVLINK_X(mission_state), MAVLINK_X(mission_mode)};
    }
};

// 2 base bytes, 3 with mission_type. Leaving the extension out asks for the ordinary mission,
// since kMissionTypeMission is 0.
struct MissionRequestList {
    using Self = MissionRequestList;
    static constexpr uint32_t kId = 43;
    static constexpr std::string_view kName = "MISSION_REQUEST_LIST";
    uint8_t target_system = 0;
    uint8_t target_component = 0;
    uint8_t mission_type = 0;
    static constexpr auto fields() {
        return std::tuple{MAVLINK_F(target_system), MAVLINK_F(target_component), MAVLINK_X(mission_type)};
    }
};

// count moves ahead of the targets on the wire: count 0, target_system 2, target_component 3,
// mission_type 4. Item numbers run from 0 to count - 1, so a count of 0 stands for an empty
// mission.
struct MissionCount {
    using Self = MissionCount;
    static constexpr uint32_t kId = 44;
    static constexpr std::string_view kName = "MISSION_COUNT";
    uint8_t target_system = 0;
    uint8_t target_component = 0;
    uint16_t count = 0;
    uint8_t mission_type = 0;
    static constexpr auto fields() {
        return std::tuple{MAVLINK_F(target_system), MAVLINK_F(target_component), MAVLINK_F(count),
                          MAVLINK_X(mission_type)};
    }
};

struct MissionAck {
    using Self = MissionAck;
    static constexpr uint32_t kId = 47;
    static constexpr std::string_view kName = "MISSION_ACK";
    uint8_t target_system = 0;
    uint8_t target_component = 0;
    // kMissionAccepted is 0, the same as the default here, so a record built to report a failure
    // has to set this field.
    uint8_t type = 0;
    uint8_t mission_type = 0;
    static constexpr auto fields() {
        return std::tuple{MAVLINK_F(target_system), MAVLINK_F(target_component), MAVLINK_F(type),
                          MAVLINK_X(mission_type)};
    }
};

// Byte for byte the layout of MissionRequest, 4 base bytes and 5 in full. The id and the name,
// which enters the checksum extra, tell them apart; this one asks for a MissionItemInt in reply.
struct MissionRequestInt {
    using Self = MissionRequestInt;
    static constexpr uint32_t kId = 51;
    static constexpr std::string_view kName = "MISSION_REQUEST_INT";
    uint8_t target_system = 0;
    uint8_t target_component = 0;
    uint16_t seq = 0;
    uint8_t mission_type = 0;
    static constexpr auto fields() {
        return std::tuple{MAVLINK_F(target_system), MAVLINK_F(target_component), MAVLINK_F(seq),
                          MAVLINK_X(mission_type)};
    }
};

// 42 bytes. Channel n is at 4 + 2 * (n - 1), so chan18_raw is at 38, followed by chancount at 40
// and rssi at 41.
struct RcChannels {
    using Self = RcChannels;
    static constexpr uint32_t kId = 65;
    static constexpr std::string_view kName = "RC_CHANNELS";
    uint32_t time_boot_ms = 0;
    // Can exceed the 18 channel fields below, so clamp it before using it to pick channels.
    uint8_t chancount = 0;
    uint16_t chan1_raw = 0;
    uint16_t chan2_raw = 0;
    uint16_t chan3_raw = 0;
    uint16_t chan4_raw = 0;
    uint16_t chan5_raw = 0;
    uint16_t chan6_raw = 0;
    uint16_t chan7_raw = 0;
    uint16_t chan8_raw = 0;
    uint16_t chan9_raw = 0;
    uint16_t chan10_raw = 0;
    uint16_t chan11_raw = 0;
    uint16_t chan12_raw = 0;
    uint16_t chan13_raw = 0;
    uint16_t chan14_raw = 0;
    uint16_t chan15_raw = 0;
    uint16_t chan16_raw = 0;
    uint16_t chan17_raw = 0;
    uint16_t chan18_raw = 0;
    uint8_t rssi = 0;
    static constexpr auto fields() {
        return std::tuple{MAVLINK_F(time_boot_ms), MAVLINK_F(chancount),  MAVLINK_F(chan1_raw),  MAVLINK_F(chan2_raw),
                          MAVLINK_F(chan3_raw),    MAVLINK_F(chan4_raw),  MAVLINK_F(chan5_raw),  MAVLINK_F(chan6_raw),
                          MAVLINK_F(chan7_raw),    MAVLINK_F(chan8_raw),  MAVLINK_F(chan9_raw),  MAVLINK_F(chan10_raw),
                          MAVLINK_F(chan11_raw),   MAVLINK_F(chan12_raw), MAVLINK_F(chan13_raw), MAVLINK_F(chan14_raw),
                          MAVLINK_F(chan15_raw),   MAVLINK_F(chan16_raw), MAVLINK_F(chan17_raw), MAVLINK_F(chan18_raw),
                          MAVLINK_F(rssi)};
    }
};

// Same offsets as MissionItem, 37 bytes and 38 with mission_type, but x and y are integers.
// Decoding one as the other would reinterpret those bits as wrong numbers without any length
// mismatch to reveal it.
struct MissionItemInt {
    using Self = MissionItemInt;
    static constexpr uint32_t kId = 73;
    static constexpr std::string_view kName = "MISSION_ITEM_INT";
    uint8_t target_system = 0;
    uint8_t target_component = 0;
    uint16_t seq = 0;
    uint8_t frame = 0;
    uint16_t command = 0;
    uint8_t current = 0;
    uint8_t autocontinue = 0;
    float param1 = 0;
    float param2 = 0;
    float param3 = 0;
    float param4 = 0;
    // In a global frame this is latitude times 1e7; in a local frame it is metres times 1e4, so
    // frame has to be read first.
    int32_t x = 0;
    int32_t y = 0;
    float z = 0;
    uint8_t mission_type = 0;
    static constexpr auto fields() {
        return std::tuple{MAVLINK_F(target_system),
                          MAVLINK_F(target_component),
                          MAVLINK_F(seq),
                          MAVLINK_F(frame),
                          MAVLINK_F(command),
                          MAVLINK_F(current),
                          MAVLINK_F(autocontinue),
                          MAVLINK_F(param1),
                          MAVLINK_F(param2),
                          MAVLINK_F(param3),
                          MAVLINK_F(param4),
                          MAVLINK_F(x),
                          MAVLINK_F(y),
                          MAVLINK_F(z),
                          MAVLINK_X(mission_type)};
    }
};

// 20 bytes. heading and throttle are the 2-byte fields, so alt and climb move ahead of them:
// airspeed 0, groundspeed 4, alt 8, climb 12, heading 16, throttle 18.
struct VfrHud {
    using Self = VfrHud;
    static constexpr uint32_t kId = 74;
    static constexpr std::string_view kName = "VFR_HUD";
    float airspeed = 0;
    float groundspeed = 0;
    int16_t heading = 0;
    uint16_t throttle = 0;
    float alt = 0;
    float climb = 0;
    static constexpr auto fields() {
        return std::tuple{MAVLINK_F(airspeed), MAVLINK_F(groundspeed), MAVLINK_F(heading),
                          MAVLINK_F(throttle), MAVLINK_F(alt),         MAVLINK_F(climb)};
    }
};

// 35 bytes: param1 to param4 at 0 to 15, x 16, y 20, z 24, command 28, then the five single bytes
// from 30. Unlike CommandLong it names the frame of its coordinates and has no confirmation count.
struct CommandInt {
    using Self = CommandInt;
    static constexpr uint32_t kId = 75;
    static constexpr std::string_view kName = "COMMAND_INT";
    uint8_t target_system = 0;
    uint8_t target_component = 0;
    uint8_t frame = 0;
    uint16_t command = 0;
    uint8_t current = 0;
    uint8_t autocontinue = 0;
    float param1 = 0;
    float param2 = 0;
    float param3 = 0;
    float param4 = 0;
    // x and y take the place of param5 and param6; as scaled integers they keep steps of 1e-7
    // degrees.
    int32_t x = 0;
    int32_t y = 0;
    float z = 0;
    static constexpr auto fields() {
        return std::tuple{MAVLINK_F(target_system),
                          MAVLINK_F(target_component),
                          MAVLINK_F(frame),
                          MAVLINK_F(command),
                          MAVLINK_F(current),
                          MAVLINK_F(autocontinue),
                          MAVLINK_F(param1),
                          MAVLINK_F(param2),
                          MAVLINK_F(param3),
                          MAVLINK_F(param4),
                          MAVLINK_F(x),
                          MAVLINK_F(y),
                          MAVLINK_F(z)};
    }
};

// 33 bytes: the seven floats at 0 to 27, command 28, targets 30 and 31, confirmation 32. param1 is
// declared fifth yet comes first on the wire.
struct CommandLong {
    using Self = CommandLong;
    static constexpr uint32_t kId = 76;
    static constexpr std::string_view kName = "COMMAND_LONG";
    uint8_t target_system = 0;
    uint8_t target_component = 0;
    uint16_t command = 0;
    // 0 for the first transmission; MAVLink counts it up when the same command is repeated.
    uint8_t confirmation = 0;
    float param1 = 0;
    float param2 = 0;
    float param3 = 0;
    float param4 = 0;
    float param5 = 0;
    float param6 = 0;
    float param7 = 0;
    static constexpr auto fields() {
        return std::tuple{
            MAVLINK_F(target_system), MAVLINK_F(target_component), MAVLINK_F(command), MAVLINK_F(confirmation),
            MAVLINK_F(param1),        MAVLINK_F(param2),           MAVLINK_F(param3),  MAVLINK_F(param4),
            MAVLINK_F(param5),        MAVLINK_F(param6),           MAVLINK_F(param7)};
    }
};

// 3 base bytes, 10 in full. Extensions are not sorted by size: progress stays at 3 ahead of the
// 4-byte result_param2 at 4, then target_system 8 and target_component 9.
struct CommandAck {
    using Self = CommandAck;
    static constexpr uint32_t kId = 77;
    static constexpr std::string_view kName = "COMMAND_ACK";
    uint16_t command = 0;
    uint8_t result = 0;
    uint8_t progress = 0;
    int32_t result_param2 = 0;
    uint8_t target_system = 0;
    uint8_t target_component = 0;
    static constexpr auto fields() {
        return std::tuple{MAVLINK_F(command),       MAVLINK_F(result),        MAVLINK_X(progress),
                          MAVLINK_X(result_param2), MAVLINK_X(target_system), MAVLINK_X(target_component)};
    }
};

// 62 base bytes, 63 with id. time_usec is at 0, the thirteen floats run from 8 to 59 and
// fields_updated is at 60.
struct HighresImu {
    using Self = HighresImu;
    static constexpr uint32_t kId = 105;
    static constexpr std::string_view kName = "HIGHRES_IMU";
    uint64_t time_usec = 0;
    float xacc = 0;
    float yacc = 0;
    float zacc = 0;
    float xgyro = 0;
    float ygyro = 0;
    float zgyro = 0;
    float xmag = 0;
    float ymag = 0;
    float zmag = 0;
    float abs_pressure = 0;
    float diff_pressure = 0;
    float pressure_alt = 0;
    float temperature = 0;
    uint16_t fields_updated = 0;
    uint8_t id = 0;
    static constexpr auto fields() {
        return std::tuple{
            MAVLINK_F(time_usec),    MAVLINK_F(xacc),        MAVLINK_F(yacc),           MAVLINK_F(zacc),
            MAVLINK_F(xgyro),        MAVLINK_F(ygyro),       MAVLINK_F(zgyro),          MAVLINK_F(xmag),
            MAVLINK_F(ymag),         MAVLINK_F(zmag),        MAVLINK_F(abs_pressure),   MAVLINK_F(diff_pressure),
            MAVLINK_F(pressure_alt), MAVLINK_F(temperature), MAVLINK_F(fields_updated), MAVLINK_X(id)};
    }
};

// 9 bytes. The two 2-byte fields are declared last but lead on the wire: rxerrors 0, fixed 2, then
// rssi to remnoise at 4 to 8.
struct RadioStatus {
    using Self = RadioStatus;
    static constexpr uint32_t kId = 109;
    static constexpr std::string_view kName = "RADIO_STATUS";
    uint8_t rssi = 0;
    uint8_t remrssi = 0;
    uint8_t txbuf = 0;
    uint8_t noise = 0;
    uint8_t remnoise = 0;
    uint16_t rxerrors = 0;
    uint16_t fixed = 0;
    static constexpr auto fields() {
        return std::tuple{MAVLINK_F(rssi),     MAVLINK_F(remrssi),  MAVLINK_F(txbuf), MAVLINK_F(noise),
                          MAVLINK_F(remnoise), MAVLINK_F(rxerrors), MAVLINK_F(fixed)};
    }
};

// 36 base bytes, 54 in full. current_consumed 0 and energy_consumed 4 lead, then temperature 8,
// voltages 10 to 29 and current_battery 30, then the single bytes 32 to 35. The extensions follow
// unsorted: time_remaining 36, charge_state 40, voltages_ext 41, mode 49, fault_bitmask 50.
struct BatteryStatus {
    using Self = BatteryStatus;
    static constexpr uint32_t kId = 147;
    static constexpr std::string_view kName = "BATTERY_STATUS";
    uint8_t id = 0;
    uint8_t battery_function = 0;
    uint8_t type = 0;
    int16_t temperature = 0;
    // Millivolts, where 65535 marks an unused cell; a sum over the array has to skip those
    // entries.
    std::array<uint16_t, 10> voltages{};
    int16_t current_battery = 0;
    int32_t current_consumed = 0;
    int32_t energy_consumed = 0;
    int8_t battery_remaining = 0;
    int32_t time_remaining = 0;
    uint8_t charge_state = 0;
    // Cells 11 to 14. Here 0 marks an unused cell, unlike in voltages, which agrees with the zero
    // fill of a shortened payload.
    std::array<uint16_t, 4> voltages_ext{};
    uint8_t mode = 0;
    uint32_t fault_bitmask = 0;
    static constexpr auto fields() {
        return std::tuple{MAVLINK_F(id),
                          MAVLINK_F(battery_function),
                          MAVLINK_F(type),
                          MAVLINK_F(temperature),
                          MAVLINK_F(voltages),
                          MAVLINK_F(current_battery),
                          MAVLINK_F(current_consumed),
                          MAVLINK_F(energy_consumed),
                          MAVLINK_F(battery_remaining),
                          MAVLINK_X(time_remaining),
                          MAVLINK_X(charge_state),
                          MAVLINK_X(voltages_ext),
                          MAVLINK_X(mode),
                          MAVLINK_X(fault_bitmask)};
    }
};

// 60 base bytes, 78 with uid2. uid is declared late but is 8 bytes wide, so it lands at 8, right
// after capabilities. The four 32-bit fields take 16 to 31 and the two 16-bit ids 32 to 35. The
// three byte arrays come last, 36 to 59, because an array of eight uint8_t sorts as size 1 and not
// 8.
struct AutopilotVersion {
    using Self = AutopilotVersion;
    static constexpr uint32_t kId = 148;
    static constexpr std::string_view kName = "AUTOPILOT_VERSION";
    uint64_t capabilities = 0;
    uint32_t flight_sw_version = 0;
    uint32_t middleware_sw_version = 0;
    uint32_t os_sw_version = 0;
    uint32_t board_version = 0;
    std::array<uint8_t, 8> flight_custom_version{};
    std::array<uint8_t, 8> middleware_custom_version{};
    std::array<uint8_t, 8> os_custom_version{};
    uint16_t vendor_id = 0;
    uint16_t product_id = 0;
    uint64_t uid = 0;
    std::array<uint8_t, 18> uid2{};
    static constexpr auto fields() {
        return std::tuple{MAVLINK_F(capabilities),
                          MAVLINK_F(flight_sw_version),
                          MAVLINK_F(middleware_sw_version),
                          MAVLINK_F(os_sw_version),
                          MAVLINK_F(board_version),
                          MAVLINK_F(flight_custom_version),
                          MAVLINK_F(middleware_custom_version),
                          MAVLINK_F(os_custom_version),
                          MAVLINK_F(vendor_id),
                          MAVLINK_F(product_id),
                          MAVLINK_F(uid),
                          MAVLINK_X(uid2)};
    }
};

// 27 bytes: the three direction floats move to 0, 4 and 8, then compass_id 12 to completion_pct
// 16, and completion_mask 17 to 26.
struct MagCalProgress {
    using Self = MagCalProgress;
    static constexpr uint32_t kId = 191;
    static constexpr std::string_view kName = "MAG_CAL_PROGRESS";
    uint8_t compass_id = 0;
    uint8_t cal_mask = 0;
    uint8_t cal_status = 0;
    uint8_t attempt = 0;
    uint8_t completion_pct = 0;
    std::array<uint8_t, 10> completion_mask{};
    float direction_x = 0;
    float direction_y = 0;
    float direction_z = 0;
    static constexpr auto fields() {
        return std::tuple{MAVLINK_F(compass_id),  MAVLINK_F(cal_mask),       MAVLINK_F(cal_status),
                          MAVLINK_F(attempt),     MAVLINK_F(completion_pct), MAVLINK_F(completion_mask),
                          MAVLINK_F(direction_x), MAVLINK_F(direction_y),    MAVLINK_F(direction_z)};
    }
};

// 44 base bytes, 54 in full: the ten floats fill 0 to 39 and the four single bytes 40 to 43.
// orientation_confidence is at 44, the two orientations at 48 and 49, which leaves scale_factor at
// 50, off a 4-byte boundary.
struct MagCalReport {
    using Self = MagCalReport;
    static constexpr uint32_t kId = 192;
    static constexpr std::string_view kName = "MAG_CAL_REPORT";
    uint8_t compass_id = 0;
    uint8_t cal_mask = 0;
    uint8_t cal_status = 0;
    uint8_t autosaved = 0;
    float fitness = 0;
    float ofs_x = 0;
    float ofs_y = 0;
    float ofs_z = 0;
    float diag_x = 0;
    float diag_y = 0;
    float diag_z = 0;
    float offdiag_x = 0;
    float offdiag_y = 0;
    float offdiag_z = 0;
    float orientation_confidence = 0;
    uint8_t old_orientation = 0;
    uint8_t new_orientation = 0;
    // Reads 0 when the payload stops short of it, so check for 0 before multiplying by it.
    float scale_factor = 0;
    static constexpr auto fields() {
        return std::tuple{MAVLINK_F(compass_id),      MAVLINK_F(cal_mask),        MAVLINK_F(cal_status),
                          MAVLINK_F(autosaved),       MAVLINK_F(fitness),         MAVLINK_F(ofs_x),
                          MAVLINK_F(ofs_y),           MAVLINK_F(ofs_z),           MAVLINK_F(diag_x),
                          MAVLINK_F(diag_y),          MAVLINK_F(diag_z),          MAVLINK_F(offdiag_x),
                          MAVLINK_F(offdiag_y),       MAVLINK_F(offdiag_z),       MAVLINK_X(orientation_confidence),
                          MAVLINK_X(old_orientation), MAVLINK_X(new_orientation), MAVLINK_X(scale_factor)};
    }
};

// 40 bytes, declared in wire order: time_usec at 0, then eight floats from 8 on, so wind_alt, the
// sixth of them, is at 28.
struct WindCov {
    using Self = WindCov;
    static constexpr uint32_t kId = 231;
    static constexpr std::string_view kName = "WIND_COV";
    uint64_t time_usec = 0;
    float wind_x = 0;
    float wind_y = 0;
    float wind_z = 0;
    float var_horiz = 0;
    float var_vert = 0;
    float wind_alt = 0;
    float horiz_accuracy = 0;
    float vert_accuracy = 0;
    static constexpr auto fields() {
        return std::tuple{MAVLINK_F(time_usec), MAVLINK_F(wind_x),         MAVLINK_F(wind_y),
                          MAVLINK_F(wind_z),    MAVLINK_F(var_horiz),      MAVLINK_F(var_vert),
                          MAVLINK_F(wind_alt),  MAVLINK_F(horiz_accuracy), MAVLINK_F(vert_accuracy)};
    }
};

// 32 bytes in declared order. float and uint32_t have the same element size, so the stable sort
// does not reorder them: vibration_x to vibration_z take 8 to 19 and the clipping counters 20 to
// 31.
struct Vibration {
    using Self = Vibration;
    static constexpr uint32_t kId = 241;
    static constexpr std::string_view kName = "VIBRATION";
    uint64_t time_usec = 0;
    float vibration_x = 0;
    float vibration_y = 0;
    float vibration_z = 0;
    uint32_t clipping_0 = 0;
    uint32_t clipping_1 = 0;
    uint32_t clipping_2 = 0;
    static constexpr auto fields() {
        return std::tuple{MAVLINK_F(time_usec),  MAVLINK_F(vibration_x), MAVLINK_F(vibration_y), MAVLINK_F(vibration_z),
                          MAVLINK_F(clipping_0), MAVLINK_F(clipping_1),  MAVLINK_F(clipping_2)};
    }
};

// 52 base bytes, 60 in full, with q at 24 to 39. As an extension the 8-byte time_usec stays at the
// end, at 52; as a base field it would sort to 0 and shift the others by 8.
struct HomePosition {
    using Self = HomePosition;
    static constexpr uint32_t kId = 242;
    static constexpr std::string_view kName = "HOME_POSITION";
    int32_t latitude = 0;  // degrees * 1e7
    int32_t longitude = 0; // degrees * 1e7
    int32_t altitude = 0;  // mm above mean sea level
    float x = 0;
    float y = 0;
    float z = 0;
    std::array<float, 4> q{};
    float approach_x = 0;
    float approach_y = 0;
    float approach_z = 0;
    uint64_t time_usec = 0;
    static constexpr auto fields() {
        return std::tuple{MAVLINK_F(latitude),   MAVLINK_F(longitude),  MAVLINK_F(altitude), MAVLINK_F(x),
                          MAVLINK_F(y),          MAVLINK_F(z),          MAVLINK_F(q),        MAVLINK_F(approach_x),
                          MAVLINK_F(approach_y), MAVLINK_F(approach_z), MAVLINK_X(time_usec)};
    }
};

// Two single bytes in declared order. MAVLink uses 0 for undefined in both, so a default record
// claims no state.
struct ExtendedSysState {
    using Self = ExtendedSysState;
    static constexpr uint32_t kId = 245;
    static constexpr std::string_view kName = "EXTENDED_SYS_STATE";
    uint8_t vtol_state = 0;
    uint8_t landed_state = 0;
    static constexpr auto fields() { return std::tuple{MAVLINK_F(vtol_state), MAVLINK_F(landed_state)}; }
};

// 51 base bytes, 54 in full: severity 0, text 1 to 50, id 51, chunk_seq 53.
struct Statustext {
    using Self = Statustext;
    static constexpr uint32_t kId = 253;
    static constexpr std::string_view kName = "STATUSTEXT";
    uint8_t severity = 0;
    // A text of 50 characters has no terminating zero, so stop at the first zero or at
    // text.size(), whichever comes first.
    std::array<char, 50> text{};
    // 0 means the text is complete in this message; otherwise messages with the same id are joined
    // in chunk_seq order.
    uint16_t id = 0;
    uint8_t chunk_seq = 0;
    static constexpr auto fields() {
        return std::tuple{MAVLINK_F(severity), MAVLINK_F(text), MAVLINK_X(id), MAVLINK_X(chunk_seq)};
    }
};

// 51 base bytes, 52 with bank: request_id 0, the five single bytes from target_system to address 4
// to 8, busname 9 to 48, regstart 49, count 50, bank 51.
struct DeviceOpRead {
    using Self = DeviceOpRead;
    // Too large for the one-byte id of MAVLink 1, so this message needs MAVLink 2 frames. It is
    // also above Dialect's direct array and is found by binary search.
    static constexpr uint32_t kId = 11000;
    static constexpr std::string_view kName = "DEVICE_OP_READ";
    uint8_t target_system = 0;
    uint8_t target_component = 0;
    uint32_t request_id = 0;
    uint8_t bustype = 0;
    uint8_t bus = 0;
    uint8_t address = 0;
    std::array<char, 40> busname{};
    uint8_t regstart = 0;
    uint8_t count = 0;
    uint8_t bank = 0;
    static constexpr auto fields() {
        return std::tuple{MAVLINK_F(target_system), MAVLINK_F(target_component),
                          MAVLINK_F(request_id),    MAVLINK_F(bustype),
                          MAVLINK_F(bus),           MAVLINK_F(address),
                          MAVLINK_F(busname),       MAVLINK_F(regstart),
                          MAVLINK_F(count),         MAVLINK_X(bank)};
    }
};

// Every record type the dialect table knows, in ascending id order.
template <typename... M>
struct MessageList {};
using KnownMessages =
    MessageList<Heartbeat, SysStatus, ParamRequestRead, ParamRequestList, ParamValue, ParamSet, GpsRawInt, GpsStatus,
                ScaledPressure, Attitude, GlobalPositionInt, RcChannelsRaw, MissionItem, MissionRequest, MissionCurrent,
                MissionRequestList, MissionCount, MissionAck, MissionRequestInt, RcChannels, MissionItemInt, VfrHud,
                CommandInt, CommandLong, CommandAck, HighresImu, RadioStatus, BatteryStatus, AutopilotVersion,
                MagCalProgress, MagCalReport, WindCov, Vibration, HomePosition, ExtendedSysState, Statustext,
                DeviceOpRead>;

} // namespace mavlink

#undef MAVLINK_F
#undef MAVLINK_X
