#pragma once

#include <QByteArray>

#include <array>
#include <cstddef>
#include <cstdint>

namespace crc8_detail {
constexpr std::array<uint8_t, 256> makeTable() {
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) {
        uint8_t crc = static_cast<uint8_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) ? static_cast<uint8_t>((crc << 1) ^ 0xD5) : static_cast<uint8_t>(crc << 1);
        table[static_cast<size_t>(i)] = crc;
    }
    return table;
}
inline constexpr std::array<uint8_t, 256> kTable = makeTable();
} // namespace crc8_detail

// CRC-8 with polynomial 0xD5 (the DVB-S2 CRC): initial value 0, no reflection, no final XOR,
// one table lookup per byte. Both CRSF frames and MSP v2 frames are checked with it.
class Crc8 {
public:
    static uint8_t step(uint8_t crc, uint8_t byte) { return crc8_detail::kTable[crc ^ byte]; }

    static uint8_t calculate(const uint8_t *data, size_t size, uint8_t crc = 0) {
        for (size_t i = 0; i < size; ++i)
            crc = crc8_detail::kTable[crc ^ data[i]];
        return crc;
    }
    static uint8_t calculate(const QByteArray &bytes) {
        return calculate(reinterpret_cast<const uint8_t *>(bytes.constData()), static_cast<size_t>(bytes.size()));
    }
};
