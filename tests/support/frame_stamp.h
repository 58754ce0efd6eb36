#pragma once

#include <cstdint>
#include <optional>

// A number carried by the picture itself: a row of black and white squares across the middle of
// a video frame, drawn by the test server into each frame as it leaves the camera and read back
// from the screen. It survives H.264 and scaling: each square is 1/36 of the frame's width, and
// only its middle is looked at.
//
// 24 bits of value (a millisecond clock, wrapping every 4.6 hours) and 8 bits of check, most
// significant first, in cells 2 to 33 of the 36 across the frame.
namespace testsupport::frame_stamp {

constexpr int kCellsAcross = 36;
constexpr int kFirstCell = 2;
constexpr int kBits = 32;
constexpr std::uint32_t kValueMask = 0xFFFFFF;

inline std::uint32_t check(std::uint32_t value) { return ((value >> 16) ^ (value >> 8) ^ value ^ 0x5Au) & 0xFFu; }

// The 32 squares for a value (bit 31 is the leftmost).
inline std::uint32_t encode(std::uint32_t value) {
    value &= kValueMask;
    return (value << 8) | check(value);
}

// The value of 32 squares as read, or nothing when the check does not hold (a torn or blurred read).
inline std::optional<std::uint32_t> decode(std::uint32_t word) {
    const std::uint32_t value = word >> 8;
    if ((word & 0xFFu) != check(value))
        return std::nullopt;
    return value;
}

// The full clock reading a 24-bit value stands for, given the clock now (the value lies at most
// 4.6 hours in the past).
inline std::int64_t unwrap(std::uint32_t value, std::int64_t nowMs) {
    return nowMs - static_cast<std::int64_t>((static_cast<std::uint32_t>(nowMs) - value) & kValueMask);
}

// Where the band sits in a frame of that size: square side, top row.
inline int cellSize(int width) { return width / kCellsAcross; }
inline int bandTop(int width, int height) { return height / 2 - cellSize(width) / 2; }

// Draws the squares into an 8-bit luma plane (black 16, white 235) and the whole band's width.
inline void draw(std::uint8_t *luma, int stride, int width, int height, std::uint32_t value) {
    const int cell = cellSize(width), top = bandTop(width, height);
    const std::uint32_t word = encode(value);
    for (int y = top; y < top + cell && y < height; ++y) {
        std::uint8_t *row = luma + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < cell * kCellsAcross && x < width; ++x) {
            const int c = x / cell - kFirstCell;
            const bool white = c >= 0 && c < kBits && ((word >> (kBits - 1 - c)) & 1u);
            row[x] = white ? 235 : 16;
        }
    }
}

// The x of square `bit`'s middle and the y of the band's middle, as fractions of the frame.
inline double cellCentreX(int bit) { return (kFirstCell + bit + 0.5) / kCellsAcross; }
inline double bandCentreY(int width, int height) {
    return (bandTop(width, height) + cellSize(width) / 2.0) / static_cast<double>(height);
}

// Reads the squares from the brightness at each square's middle (0..255, `bright(bit)`): nothing
// when a square is neither clearly dark nor clearly bright, or the check fails.
template <typename Bright>
std::optional<std::uint32_t> read(Bright bright) {
    std::uint32_t word = 0;
    for (int bit = 0; bit < kBits; ++bit) {
        const int v = bright(bit);
        if (v > 80 && v < 176)
            return std::nullopt;
        word = (word << 1) | (v >= 176 ? 1u : 0u);
    }
    return decode(word);
}

} // namespace testsupport::frame_stamp
