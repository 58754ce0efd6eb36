/*
 * Checks the dialect table at compile time and builds the lookup behind Dialect::find. Ids must
 * strictly ascend and each type in KnownMessages must match its row, or the build fails. At run
 * time the constructor fills a direct pointer array for ids below kDirect; larger ids are found by
 * binary search.
 */
#include "mavlink/dialect.h"

#include "mavlink/dialect_table.h"
#include "mavlink/messages.h"

namespace mavlink {

namespace {

constexpr bool ascendingIds() {
    for (size_t i = 1; i < std::size(kArdupilotDialect); ++i)
        if (kArdupilotDialect[i - 1].id >= kArdupilotDialect[i].id)
            return false;
    return true;
}
static_assert(ascendingIds(), "the dialect table must be in ascending id order");

// The record types the system decodes agree with the dialect table, field for field.
template <typename M>
constexpr bool matchesTable() {
    constexpr MessageInfo mine = messageInfo<M>();
    for (const MessageInfo &m : kArdupilotDialect)
        if (m.id == mine.id)
            return m.name == mine.name && m.crcExtra == mine.crcExtra && m.minLength == mine.minLength &&
                   m.maxLength == mine.maxLength;
    return false;
}
template <typename... M>
constexpr bool recordsMatchTable(MessageList<M...>) {
    return (matchesTable<M>() && ...);
}
static_assert(recordsMatchTable(KnownMessages{}), "a record type disagrees with the dialect definition");

} // namespace

Dialect::Dialect(std::span<const MessageInfo> messages) : m_messages(messages) {
    // The pointers refer to the caller's storage, so the table must outlive the Dialect;
    // kArdupilotDialect is static.
    for (const MessageInfo &m : m_messages)
        if (m.id < kDirect)
            m_direct[m.id] = &m;
}

const Dialect &Dialect::ardupilot() {
    static const Dialect dialect(kArdupilotDialect);
    return dialect;
}

} // namespace mavlink
