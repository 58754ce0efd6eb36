#pragma once

// Every message of the ArduPilot dialect and the dialects it includes, as the frame parser needs
// it: id, name, checksum extra and payload lengths. The field lists come from
// ardupilot_dialect.inc (generated from the definitions); the numbers are derived from them at
// compile time by the generator's rules, the same rules Layout<M> applies to the record types the
// system decodes (message_def.h). The parser checks and consumes every frame of these ids whole,
// decoded or not, so a false frame start inside a message the system does not decode never holds
// real frames back.

#include "mavlink/message_def.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mavlink {

namespace detail {

consteval size_t wireTypeSize(std::string_view type) {
    if (type == "char" || type == "uint8_t" || type == "int8_t")
        return 1;
    if (type == "uint16_t" || type == "int16_t")
        return 2;
    if (type == "uint32_t" || type == "int32_t" || type == "float")
        return 4;
    if (type == "uint64_t" || type == "int64_t" || type == "double")
        return 8;
    throw "unknown MAVLink field type"; // not a constant expression: fails the build
}

struct ParsedField {
    std::string_view type;
    std::string_view name;
    size_t size = 0;  // element size
    size_t count = 1; // array length, 1 for a scalar
    bool isArray = false;
    bool extension = false;
};

inline constexpr size_t kMaxDialectFields = 64;

// "type name;+type name;type name[N]" ("+" marks an extension field).
consteval MessageInfo dialectMessage(uint32_t id, std::string_view name, std::string_view list) {
    std::array<ParsedField, kMaxDialectFields> fields{};
    size_t n = 0;
    size_t pos = 0;
    while (pos < list.size()) {
        size_t end = list.find(';', pos);
        if (end == std::string_view::npos)
            end = list.size();
        std::string_view item = list.substr(pos, end - pos);
        pos = end + 1;
        ParsedField f;
        if (item.front() == '+') {
            f.extension = true;
            item.remove_prefix(1);
        }
        const size_t space = item.find(' ');
        f.type = item.substr(0, space);
        f.name = item.substr(space + 1);
        const size_t bracket = f.name.find('[');
        if (bracket != std::string_view::npos) {
            size_t count = 0;
            for (size_t i = bracket + 1; f.name[i] != ']'; ++i)
                count = count * 10 + size_t(f.name[i] - '0');
            f.count = count;
            f.isArray = true;
            f.name = f.name.substr(0, bracket);
        }
        f.size = wireTypeSize(f.type);
        if (n == kMaxDialectFields)
            throw "too many fields";
        fields[n++] = f;
    }

    // Wire order of the base fields: by element size, largest first, stable.
    std::array<size_t, kMaxDialectFields> order{};
    size_t base = 0;
    for (size_t i = 0; i < n; ++i)
        if (!fields[i].extension)
            order[base++] = i;
    for (size_t i = 1; i < base; ++i) {
        const size_t v = order[i];
        size_t j = i;
        while (j > 0 && fields[order[j - 1]].size < fields[v].size) {
            order[j] = order[j - 1];
            --j;
        }
        order[j] = v;
    }

    uint16_t crc = crcAccumulate(name, kCrcInit);
    crc = crcAccumulate(' ', crc);
    size_t minLength = 0;
    for (size_t k = 0; k < base; ++k) {
        const ParsedField &f = fields[order[k]];
        crc = crcAccumulate(f.type, crc);
        crc = crcAccumulate(' ', crc);
        crc = crcAccumulate(f.name, crc);
        crc = crcAccumulate(' ', crc);
        if (f.isArray)
            crc = crcAccumulate(static_cast<uint8_t>(f.count), crc);
        minLength += f.size * f.count;
    }
    size_t maxLength = minLength;
    for (size_t i = 0; i < n; ++i)
        if (fields[i].extension)
            maxLength += fields[i].size * fields[i].count;
    if (maxLength > 255)
        throw "a MAVLink payload holds at most 255 bytes";
    return {id, name, static_cast<uint8_t>((crc & 0xFF) ^ (crc >> 8)), static_cast<uint8_t>(minLength),
            static_cast<uint8_t>(maxLength)};
}

} // namespace detail

// In ascending id order.
inline constexpr MessageInfo kArdupilotDialect[] = {
#define SV_MAVLINK_MESSAGE(id, name, fields) detail::dialectMessage(id, name, fields),
#include "mavlink/ardupilot_dialect.inc"
#undef SV_MAVLINK_MESSAGE
};

} // namespace mavlink
