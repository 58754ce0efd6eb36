#pragma once

#include "mavlink/message_def.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace mavlink {

// The ArduPilot dialect and its includes: the id, checksum extra and payload lengths of every
// message (dialect_table.h), so the parser can check and consume any of its frames whole. Frames of
// other ids cannot be checked and are dropped by the parser.
class Dialect {
public:
    // The one dialect of the system.
    static const Dialect &ardupilot();

    const MessageInfo *find(uint32_t id) const {
        if (id < kDirect)
            return m_direct[id];
        // The table is in ascending id order.
        const auto it = std::lower_bound(m_messages.begin(), m_messages.end(), id,
                                         [](const MessageInfo &m, uint32_t v) { return m.id < v; });
        return it != m_messages.end() && it->id == id ? &*it : nullptr;
    }

    std::span<const MessageInfo> messages() const { return m_messages; }

private:
    static constexpr uint32_t kDirect = 256;
    explicit Dialect(std::span<const MessageInfo> messages);

    std::span<const MessageInfo> m_messages;
    const MessageInfo *m_direct[kDirect] = {};
};

} // namespace mavlink
