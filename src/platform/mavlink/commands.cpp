/*
 * Builds a compile-time array from the generated command list and binary-searches it by id;
 * returned pointers refer to static storage.
 */
#include "mavlink/commands.h"

#include <algorithm>
#include <iterator>

namespace mavlink {

namespace {
#define SV_MAVLINK_COMMAND(id, name, location, p1, p2, p3, p4, p5, p6, p7)                                             \
    CommandInfo{id, name, location, {p1, p2, p3, p4, p5, p6, p7}},
constexpr CommandInfo kCommands[] = {
#include "mavlink/ardupilot_commands.inc"
};
#undef SV_MAVLINK_COMMAND

static_assert(std::is_sorted(std::begin(kCommands), std::end(kCommands),
                             [](const CommandInfo &a, const CommandInfo &b) { return a.id < b.id; }));
} // namespace

const CommandInfo *findCommand(uint16_t id) {
    const auto it = std::lower_bound(std::begin(kCommands), std::end(kCommands), id,
                                     [](const CommandInfo &c, uint16_t v) { return c.id < v; });
    // lower_bound stops at the first id not below the request, so an absent id lands on a larger
    // one or the end.
    return it != std::end(kCommands) && it->id == id ? &*it : nullptr;
}

} // namespace mavlink
