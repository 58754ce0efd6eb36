#pragma once

#include <QHashFunctions>
#include <QString>

#include <compare>
#include <optional>

// The flight controller's firmware version as a comparable value (major, then minor, then patch).
struct FirmwareVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;

    // Keeps only digits and points, then reads up to three point-separated numbers (missing ones
    // are 0, further ones ignored). Nothing for an empty text, the reset marker "未知", or any part
    // that is not a decimal number (e.g. "4..5", or no digits at all).
    static std::optional<FirmwareVersion> parse(const QString &text);

    QString toString() const; // "4.5.7"

    auto operator<=>(const FirmwareVersion &) const = default;
    bool operator==(const FirmwareVersion &) const = default;
};

inline size_t qHash(const FirmwareVersion &v, size_t seed = 0) noexcept {
    return qHashMulti(seed, v.major, v.minor, v.patch);
}

// The firmware family; decided by the flight-mode settings from the vehicle identity, never stored.
enum class FirmwareType { arduPlane, arduRover, arduCopter, px4, unknown };

// "FirmwareType.arduPlane" and so on.
QString firmwareTypeToString(FirmwareType type);
