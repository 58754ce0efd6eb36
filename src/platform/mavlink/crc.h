#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mavlink {

// The MAVLink checksum: CRC-16/MCRF4XX ("X.25" in MAVLink's words), start value 0xFFFF,
// reflected polynomial 0x8408, no final XOR.
inline constexpr uint16_t kCrcInit = 0xFFFF;

constexpr uint16_t crcAccumulate(uint8_t byte, uint16_t crc) {
    uint8_t tmp = static_cast<uint8_t>(byte ^ static_cast<uint8_t>(crc & 0xFF));
    tmp = static_cast<uint8_t>(tmp ^ static_cast<uint8_t>(tmp << 4));
    return static_cast<uint16_t>((crc >> 8) ^ (uint16_t(tmp) << 8) ^ (uint16_t(tmp) << 3) ^ (uint16_t(tmp) >> 4));
}

constexpr uint16_t crcAccumulate(std::string_view text, uint16_t crc) {
    for (char c : text)
        crc = crcAccumulate(static_cast<uint8_t>(c), crc);
    return crc;
}

namespace detail {
// Slice-by-4 tables: table[k][b] is the CRC register contribution of byte b followed by k zero
// bytes, so four input bytes fold into the register with four independent lookups.
constexpr std::array<std::array<uint16_t, 256>, 4> makeCrcTables() {
    std::array<std::array<uint16_t, 256>, 4> t{};
    for (unsigned b = 0; b < 256; ++b)
        t[0][b] = crcAccumulate(static_cast<uint8_t>(b), 0);
    for (unsigned k = 1; k < 4; ++k)
        for (unsigned b = 0; b < 256; ++b)
            t[k][b] = static_cast<uint16_t>((t[k - 1][b] >> 8) ^ t[0][t[k - 1][b] & 0xFF]);
    return t;
}
inline constexpr auto kCrcTables = makeCrcTables();
} // namespace detail

// Checksum of a byte run, table driven (the hot path of the frame parser).
inline uint16_t crcAccumulate(const uint8_t *data, size_t length, uint16_t crc) {
    const auto &t = detail::kCrcTables;
    while (length >= 4) {
        const uint16_t lo = static_cast<uint16_t>(crc ^ (uint16_t(data[0]) | uint16_t(data[1]) << 8));
        crc = static_cast<uint16_t>(t[3][lo & 0xFF] ^ t[2][lo >> 8] ^ t[1][data[2]] ^ t[0][data[3]]);
        data += 4;
        length -= 4;
    }
    while (length--) {
        crc = static_cast<uint16_t>((crc >> 8) ^ t[0][(crc ^ *data++) & 0xFF]);
    }
    return crc;
}

} // namespace mavlink
