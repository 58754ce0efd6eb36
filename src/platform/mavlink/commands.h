#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace mavlink {

// One MAV_CMD of the ArduPilot dialect (ardupilot_commands.inc, generated from the definitions).
struct CommandInfo {
    uint16_t id = 0;
    std::string_view name;                       // "MAV_CMD_DO_JUMP"
    bool hasLocation = false;                    // x/y (param5/param6) are a latitude and a longitude
    std::array<std::string_view, 7> paramLabels; // param1..param7; empty where the definition has none
};

// The command with this number, or nullptr when the dialect has none.
const CommandInfo *findCommand(uint16_t id);

} // namespace mavlink
