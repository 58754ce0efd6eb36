/*
 * trigger() drops any waiting timer before it starts another, and both the timer and flush() end
 * in run(), which checks the context again.
 */
#include "debouncer.h"

namespace sv {

void Debouncer::trigger() {
    m_timer.cancel();
    if (m_hasContext && !m_context)
        return;
    m_timer = Scheduler::current().singleShot(m_delayMs, m_context, [this] { run(); });
}

void Debouncer::flush() {
    if (!isPending())
        return;
    m_timer.cancel();
    run();
}

void Debouncer::run() {
    m_timer.cancel();
    if (m_hasContext && !m_context)
        return;
    if (m_action)
        m_action();
}

} // namespace sv
