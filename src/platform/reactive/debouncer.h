#pragma once

#include "reactive/scheduler.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>

namespace sv {

// Runs an action once things have been quiet for a while: every trigger() (re)starts the wait,
// and the action runs `delayMs` after the last trigger, once. A search field that refilters
// 300 ms after the last keystroke is the model. Time goes through Scheduler::current(), taken
// at each trigger, so a test's manual clock drives it. With a context, nothing runs once the
// context is gone; destroying the debouncer cancels the wait.
class Debouncer {
public:
    Debouncer(int64_t delayMs, QObject *context, std::function<void()> action)
        : m_delayMs(delayMs), m_context(context), m_hasContext(context != nullptr), m_action(std::move(action)) {}
    ~Debouncer() { cancel(); }
    Debouncer(const Debouncer &) = delete;
    Debouncer &operator=(const Debouncer &) = delete;

    // Starts the wait again from now.
    void trigger();
    // Runs a pending action now (and forgets the wait); nothing when none is pending.
    void flush();
    // Drops a pending action.
    void cancel() { m_timer.cancel(); }
    bool isPending() const { return m_timer.isActive(); }
    int64_t delayMs() const { return m_delayMs; }

private:
    void run();

    const int64_t m_delayMs;
    QPointer<QObject> m_context;
    const bool m_hasContext;
    std::function<void()> m_action;
    TimerHandle m_timer;
};

} // namespace sv
