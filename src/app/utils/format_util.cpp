/*
 * Turns the numeric and raw byte fields of MAVLink identity messages into display text. Type
 * numbers are resolved by table index or by switch, with a generic text for values that have no
 * entry. Byte fields are first cut at their first 0 and then shown as ASCII or hex.
 */
#include "format_util.h"

#include <array>

namespace {

// The index is the MAV_AUTOPILOT value, so entries must keep their order and none may be left out.
// Raise the array size together with the list: a missing initializer would leave a null pointer.
constexpr std::array<const char *, 20> kAutopilotNames = {
    "Generic",
    "Reserved",
    "SLUGS",
    "ArduPilot",
    "OpenPilot",
    "Generic Waypoints Only",
    "Generic Waypoints and Simple Navigation",
    "Generic Mission Full",
    "Invalid",
    "PPZ",
    "UDB",
    "FP",
    "PX4",
    "SMACCMPILOT",
    "AUTOQUAD",
    "ARMAZILA",
    "AEROB",
    "ASLUAV",
    "SMARTAP",
    "AIRRAILS",
};

// Indexed by MAV_TYPE value under the same rule: position 2 has to stay "ArduCopter", position 13
// "Hexarotor".
constexpr std::array<const char *, 30> kVehicleNames = {
    "Generic",
    "ArduPlane",
    "ArduCopter",
    "Coaxial",
    "Helicopter",
    "Antenna Tracker",
    "GCS",
    "Airship",
    "Free Balloon",
    "Rocket",
    "ArduRover",
    "ArduRover (Boat)",
    "ArduSub",
    "Hexarotor",
    "Octorotor",
    "Tricopter",
    "Flapping Wing",
    "Kite",
    "Onboard Controller",
    "VTOL Duorotor",
    "VTOL Quadrotor",
    "VTOL Tiltrotor",
    "VTOL Reserved2",
    "VTOL Reserved3",
    "VTOL Reserved4",
    "VTOL Reserved5",
    "Gimbal",
    "ADSB",
    "Parafoil",
    "Dodecarotor",
};

// These two values match positions 3 and 12 of kAutopilotNames.
constexpr int kAutopilotArduPilot = 3;
constexpr int kAutopilotPx4 = 12;

template <size_t N>
QString nameOrUnknown(const std::array<const char *, N> &names, int n) {
    // Testing for negative numbers first keeps the later cast to size_t from turning -1 into a
    // huge index.
    if (n < 0 || n >= static_cast<int>(N))
        return QStringLiteral("Unknown (") + QString::number(n) + QStringLiteral(")");
    return QString::fromLatin1(names[static_cast<size_t>(n)]);
}

const char *arduPilotName(int type) {
    switch (type) {
        case 1: return "ArduPlane";
        case 2: return "ArduCopter";
        case 4: return "ArduCopter-Heli";
        case 10:
        case 11: return "ArduRover";
        case 12: return "ArduSub";
        case 13: return "ArduCopter-Hexa";
        case 14: return "ArduCopter-Octa";
        case 15: return "ArduCopter-Tri";
        case 19:
        case 20:
        case 21: return "ArduPlane-VTOL";
        case 29: return "ArduCopter-Dodeca";
        default: return "ArduPilot";
    }
}

// Covers fewer types than arduPilotName(): a helicopter (4) or tricopter (15) gets plain "PX4".
const char *px4Name(int type) {
    switch (type) {
        case 1: return "PX4-Plane";
        case 2: return "PX4-Copter";
        case 10: return "PX4-Rover";
        case 13: return "PX4-Hexa";
        case 14: return "PX4-Octa";
        case 20:
        case 21: return "PX4-VTOL";
        default: return "PX4";
    }
}

// The bytes before the first 0.
std::span<const uint8_t> untilZero(std::span<const uint8_t> bytes) {
    size_t n = 0;
    while (n < bytes.size() && bytes[n] != 0)
        ++n;
    return bytes.first(n);
}

QString printableOrHex(std::span<const uint8_t> bytes) {
    const auto taken = untilZero(bytes);
    for (uint8_t b : taken) {
        // One byte outside 32..126 switches the whole field to hex: 61 62 00 FF gives "ab", since
        // the FF lies past the 0, while 61 01 gives "6101".
        if (b < 32 || b > 126)
            return FormatUtil::bytesToHexString(taken);
    }
    // The length is passed explicitly because the span need not have a terminating 0.
    return QString::fromLatin1(reinterpret_cast<const char *>(taken.data()), static_cast<qsizetype>(taken.size()));
}

} // namespace

QString FormatUtil::formatAutopilotType(int autopilot) { return nameOrUnknown(kAutopilotNames, autopilot); }

QString FormatUtil::formatVehicleType(int type) { return nameOrUnknown(kVehicleNames, type); }

QString FormatUtil::getSimpleSoftwareName(int type, int autopilot) {
    if (autopilot == kAutopilotArduPilot)
        return QString::fromLatin1(arduPilotName(type));
    if (autopilot == kAutopilotPx4)
        return QString::fromLatin1(px4Name(type));
    // Type 2 gives "ArduCopter" for autopilot 3 and "PX4-Copter" for 12; any other autopilot takes
    // the name from kVehicleNames.
    return formatVehicleType(type);
}

QString FormatUtil::formatMavlinkVersion(uint32_t version) {
    // Only an all-zero value counts as unknown. The lowest byte is not shown, so 0x040503FF reads
    // "4.5.3" and 0x000000FF reads "0.0.0".
    if (version == 0)
        return QStringLiteral("未知");
    return QStringLiteral("%1.%2.%3")
        .arg((version >> 24) & 0xFF)
        .arg((version >> 16) & 0xFF)
        .arg((version >> 8) & 0xFF);
}

QString FormatUtil::parseGitHash(std::span<const uint8_t> bytes) { return printableOrHex(bytes); }

QString FormatUtil::uid2ToString(std::span<const uint8_t> bytes) { return printableOrHex(bytes); }

QString FormatUtil::bytesToHexString(std::span<const uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    const auto taken = untilZero(bytes);
    QString out;
    out.reserve(static_cast<qsizetype>(taken.size() * 2));
    for (uint8_t b : taken) {
        // High half first, so 0x0A becomes "0a" and each byte keeps its leading zero.
        out.append(QLatin1Char(kDigits[b >> 4]));
        out.append(QLatin1Char(kDigits[b & 0x0F]));
    }
    return out;
}
