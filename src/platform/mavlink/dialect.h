#pragma once

#include "mavlink/message_def.h"

#include <cstdint>
#include <span>

namespace mavlink {

// The ArduPilot dialect as far as this system speaks it: the id, checksum extra and payload
// lengths of every message it receives or sends. Frames of other ids cannot be checked and are
// dropped by the parser.
class Dialect {
public:
    // The one dialect of the system.
    static const Dialect &ardupilot();

    const MessageInfo *find(uint32_t id) const {
        if (id < kDirect)
            return m_direct[id];
        for (const MessageInfo &m : m_messages)
            if (m.id == id)
                return &m;
        return nullptr;
    }

    std::span<const MessageInfo> messages() const { return m_messages; }

private:
    static constexpr uint32_t kDirect = 256;
    explicit Dialect(std::span<const MessageInfo> messages);

    std::span<const MessageInfo> m_messages;
    const MessageInfo *m_direct[kDirect] = {};
};

} // namespace mavlink
