#pragma once

// Compile-time description of MAVLink messages. A record type lists its fields in the order the
// message definition declares them; from that list this header derives, at compile time, the wire
// order (fields sorted by element size, largest first, stable; extension fields last in
// declaration order), every field's payload offset, the payload lengths and the checksum extra.

#include "mavlink/crc.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace mavlink {

// What the frame parser needs to know of one message id.
struct MessageInfo {
    uint32_t id = 0;
    std::string_view name;
    uint8_t crcExtra = 0;
    uint8_t minLength = 0; // payload length without extension fields (MAVLink 1 length)
    uint8_t maxLength = 0; // payload length with every extension field
};

namespace detail {

template <typename T>
struct ScalarType;
template <>
struct ScalarType<char> {
    static constexpr std::string_view name = "char";
};
template <>
struct ScalarType<uint8_t> {
    static constexpr std::string_view name = "uint8_t";
};
template <>
struct ScalarType<int8_t> {
    static constexpr std::string_view name = "int8_t";
};
template <>
struct ScalarType<uint16_t> {
    static constexpr std::string_view name = "uint16_t";
};
template <>
struct ScalarType<int16_t> {
    static constexpr std::string_view name = "int16_t";
};
template <>
struct ScalarType<uint32_t> {
    static constexpr std::string_view name = "uint32_t";
};
template <>
struct ScalarType<int32_t> {
    static constexpr std::string_view name = "int32_t";
};
template <>
struct ScalarType<uint64_t> {
    static constexpr std::string_view name = "uint64_t";
};
template <>
struct ScalarType<int64_t> {
    static constexpr std::string_view name = "int64_t";
};
template <>
struct ScalarType<float> {
    static constexpr std::string_view name = "float";
};
template <>
struct ScalarType<double> {
    static constexpr std::string_view name = "double";
};

// A member is either one scalar or a fixed array of scalars (std::array<E, N>).
template <typename T>
struct MemberShape {
    using Element = T;
    static constexpr size_t count = 1;
    static constexpr bool isArray = false;
};
template <typename E, size_t N>
struct MemberShape<std::array<E, N>> {
    using Element = E;
    static constexpr size_t count = N;
    static constexpr bool isArray = true;
};

} // namespace detail

template <typename M, typename T>
struct Field {
    std::string_view name;
    T M::*member;
    bool extension;
};

template <typename M, typename T>
constexpr Field<M, T> field(std::string_view name, T M::*member) {
    return {name, member, false};
}
template <typename M, typename T>
constexpr Field<M, T> extension(std::string_view name, T M::*member) {
    return {name, member, true};
}

// Compile-time layout of a record type M (M::fields() returns a tuple of Field).
template <typename M>
struct Layout {
    static constexpr size_t fieldCount = std::tuple_size_v<decltype(M::fields())>;

    struct Shape {
        std::string_view name;
        std::string_view typeName;
        size_t elementSize;
        size_t count;
        bool isArray;
        bool extension;
    };

    static constexpr std::array<Shape, fieldCount> shapes() {
        return std::apply([](auto... f) { return std::array<Shape, fieldCount>{shapeOf(f)...}; }, M::fields());
    }

    template <typename T>
    static constexpr Shape shapeOf(Field<M, T> f) {
        using S = detail::MemberShape<T>;
        using E = typename S::Element;
        return {f.name, detail::ScalarType<E>::name, sizeof(E), S::count, S::isArray, f.extension};
    }

    // Declaration indices in wire order.
    static constexpr std::array<size_t, fieldCount> wireOrder() {
        constexpr auto s = shapes();
        std::array<size_t, fieldCount> order{};
        size_t n = 0;
        for (size_t i = 0; i < fieldCount; ++i)
            if (!s[i].extension)
                order[n++] = i;
        // Stable insertion sort of the base fields by element size, largest first.
        for (size_t i = 1; i < n; ++i) {
            const size_t v = order[i];
            size_t j = i;
            while (j > 0 && s[order[j - 1]].elementSize < s[v].elementSize) {
                order[j] = order[j - 1];
                --j;
            }
            order[j] = v;
        }
        for (size_t i = 0; i < fieldCount; ++i)
            if (s[i].extension)
                order[n++] = i;
        return order;
    }

    // Payload offset of each field, by declaration index.
    static constexpr std::array<size_t, fieldCount> offsets() {
        constexpr auto s = shapes();
        constexpr auto order = wireOrder();
        std::array<size_t, fieldCount> off{};
        size_t pos = 0;
        for (size_t i = 0; i < fieldCount; ++i) {
            off[order[i]] = pos;
            pos += s[order[i]].elementSize * s[order[i]].count;
        }
        return off;
    }

    static constexpr size_t length(bool withExtensions) {
        size_t total = 0;
        for (const auto &f : shapes())
            if (withExtensions || !f.extension)
                total += f.elementSize * f.count;
        return total;
    }

    // The generator's rule: checksum over "NAME ", then for each base field in wire order
    // "type ", "name " and, for an array, its length as one byte; fold the 16 bits to 8.
    static constexpr uint8_t crcExtra() {
        constexpr auto s = shapes();
        uint16_t crc = crcAccumulate(M::kName, kCrcInit);
        crc = crcAccumulate(' ', crc);
        for (size_t idx : wireOrder()) {
            if (s[idx].extension)
                continue;
            crc = crcAccumulate(s[idx].typeName, crc);
            crc = crcAccumulate(' ', crc);
            crc = crcAccumulate(s[idx].name, crc);
            crc = crcAccumulate(' ', crc);
            if (s[idx].isArray)
                crc = crcAccumulate(static_cast<uint8_t>(s[idx].count), crc);
        }
        return static_cast<uint8_t>((crc & 0xFF) ^ (crc >> 8));
    }

    static constexpr std::array<size_t, fieldCount> kOffsets = offsets();
    static constexpr size_t kMinLength = length(false);
    static constexpr size_t kMaxLength = length(true);
    static constexpr uint8_t kCrcExtra = crcExtra();
    static_assert(kMaxLength <= 255, "a MAVLink payload holds at most 255 bytes");
};

template <typename M>
constexpr MessageInfo messageInfo() {
    using L = Layout<M>;
    return {M::kId, M::kName, L::kCrcExtra, static_cast<uint8_t>(L::kMinLength), static_cast<uint8_t>(L::kMaxLength)};
}

namespace detail {

template <typename E>
inline E loadLe(const uint8_t *p) {
    E v;
    std::memcpy(&v, p, sizeof(E));
    if constexpr (std::endian::native == std::endian::big && sizeof(E) > 1) {
        auto bytes = std::bit_cast<std::array<uint8_t, sizeof(E)>>(v);
        for (size_t i = 0; i < sizeof(E) / 2; ++i)
            std::swap(bytes[i], bytes[sizeof(E) - 1 - i]);
        v = std::bit_cast<E>(bytes);
    }
    return v;
}

template <typename E>
inline void storeLe(uint8_t *p, E v) {
    if constexpr (std::endian::native == std::endian::big && sizeof(E) > 1) {
        auto bytes = std::bit_cast<std::array<uint8_t, sizeof(E)>>(v);
        for (size_t i = 0; i < sizeof(E) / 2; ++i)
            std::swap(bytes[i], bytes[sizeof(E) - 1 - i]);
        v = std::bit_cast<E>(bytes);
    }
    std::memcpy(p, &v, sizeof(E));
}

template <typename T>
inline void loadMember(const uint8_t *p, T &out) {
    if constexpr (MemberShape<T>::isArray) {
        using E = typename MemberShape<T>::Element;
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = loadLe<E>(p + i * sizeof(E));
    } else {
        out = loadLe<T>(p);
    }
}

template <typename T>
inline void storeMember(uint8_t *p, const T &in) {
    if constexpr (MemberShape<T>::isArray) {
        using E = typename MemberShape<T>::Element;
        for (size_t i = 0; i < in.size(); ++i)
            storeLe<E>(p + i * sizeof(E), in[i]);
    } else {
        storeLe<T>(p, in);
    }
}

} // namespace detail

// Reads a record from a payload of at least Layout<M>::kMaxLength bytes (the frame parser
// zero-fills truncated payloads to that length).
template <typename M>
M decodePayload(const uint8_t *payload) {
    M m{};
    constexpr auto fields = M::fields();
    [&]<size_t... I>(std::index_sequence<I...>) {
        (detail::loadMember(payload + Layout<M>::kOffsets[I], m.*(std::get<I>(fields).member)), ...);
    }
    (std::make_index_sequence<Layout<M>::fieldCount>{});
    return m;
}

// Writes the full-length payload of a record (Layout<M>::kMaxLength bytes).
template <typename M>
void encodePayload(const M &m, uint8_t *payload) {
    constexpr auto fields = M::fields();
    [&]<size_t... I>(std::index_sequence<I...>) {
        (detail::storeMember(payload + Layout<M>::kOffsets[I], m.*(std::get<I>(fields).member)), ...);
    }
    (std::make_index_sequence<Layout<M>::fieldCount>{});
}

} // namespace mavlink
