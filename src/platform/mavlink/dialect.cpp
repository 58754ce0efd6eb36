#include "mavlink/dialect.h"

#include "mavlink/messages.h"

#include <array>

namespace mavlink {

namespace {

template <typename... M>
constexpr auto infoTable(MessageList<M...>) {
    return std::array<MessageInfo, sizeof...(M)>{messageInfo<M>()...};
}

constexpr auto kArdupilotMessages = infoTable(KnownMessages{});

} // namespace

Dialect::Dialect(std::span<const MessageInfo> messages) : m_messages(messages) {
    for (const MessageInfo &m : m_messages)
        if (m.id < kDirect)
            m_direct[m.id] = &m;
}

const Dialect &Dialect::ardupilot() {
    static const Dialect dialect(kArdupilotMessages);
    return dialect;
}

} // namespace mavlink
