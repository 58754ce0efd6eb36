#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace sv {

// Handle of a pending single-shot or periodic task. Cancelling is idempotent; a handle that
// goes out of scope does NOT cancel its task (keep it to cancel). A scheduler may pass a release
// step that frees the task's resources at once instead of when it would have fallen due.
class TimerHandle {
public:
    TimerHandle() = default;
    explicit TimerHandle(std::shared_ptr<bool> alive, std::function<void()> release = {})
        : m_alive(std::move(alive)), m_release(std::move(release)) {}
    void cancel() {
        const bool wasActive = isActive();
        if (m_alive)
            *m_alive = false;
        m_alive.reset();
        if (wasActive && m_release)
            m_release();
        m_release = nullptr;
    }
    bool isActive() const { return m_alive && *m_alive; }

private:
    std::shared_ptr<bool> m_alive;
    std::function<void()> m_release;
};

// Every timer and delay of the system goes through this seam. The task runs on the event loop
// of the scheduler's thread; with a context object it is dropped once the context is gone.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    virtual TimerHandle singleShot(int64_t delayMs, QObject *context, std::function<void()> task) = 0;
    virtual TimerHandle periodic(int64_t intervalMs, QObject *context, std::function<void()> task) = 0;
    // Milliseconds since the Unix epoch.
    virtual int64_t nowMs() const = 0;

    // The production scheduler (Qt timers, wall clock), unless a test installed another one.
    static Scheduler &current();
    // Installs a scheduler for the whole process (tests); nullptr restores the Qt one.
    static void setCurrent(Scheduler *scheduler);
};

class QtScheduler final : public Scheduler {
public:
    TimerHandle singleShot(int64_t delayMs, QObject *context, std::function<void()> task) override;
    TimerHandle periodic(int64_t intervalMs, QObject *context, std::function<void()> task) override;
    int64_t nowMs() const override;
};

// A clock that only moves when a test advances it. Tasks due at the same time run in the order
// they were scheduled; tasks scheduled while advancing run in the same advance if they fall due.
class ManualScheduler final : public Scheduler {
public:
    explicit ManualScheduler(int64_t startMs = 1'700'000'000'000) : m_now(startMs) {}

    TimerHandle singleShot(int64_t delayMs, QObject *context, std::function<void()> task) override;
    TimerHandle periodic(int64_t intervalMs, QObject *context, std::function<void()> task) override;
    int64_t nowMs() const override { return m_now; }

    void advance(int64_t ms);
    // Runs every task due now without moving the clock.
    void runDue() { advance(0); }
    int pendingCount() const;

private:
    struct Task {
        int64_t due;
        int64_t interval; // 0: single shot
        QPointer<QObject> context;
        bool hasContext;
        std::shared_ptr<bool> alive;
        std::function<void()> fn;
    };
    TimerHandle add(int64_t delayMs, int64_t interval, QObject *context, std::function<void()> task);

    int64_t m_now;
    uint64_t m_seq = 0;
    std::multimap<std::pair<int64_t, uint64_t>, Task> m_tasks;
};

// Installs a manual scheduler for the lifetime of the guard (tests).
class ScopedManualClock {
public:
    ScopedManualClock() { Scheduler::setCurrent(&clock); }
    ~ScopedManualClock() { Scheduler::setCurrent(nullptr); }
    ManualScheduler clock;
};

} // namespace sv
