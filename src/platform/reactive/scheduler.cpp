/*
 * Runs delayed and repeating tasks, either on Qt timers or on a clock that moves only by hand.
 * Both ways give the caller a handle that shares one alive flag with the waiting task, and flag
 * and context are checked just before the task runs. The manual clock keeps its tasks in a map
 * sorted by due time, which advance() works through from the front.
 */
#include "scheduler.h"

#include <QDateTime>
#include <QTimer>

namespace sv {

namespace {
Scheduler *g_override = nullptr;
} // namespace

Scheduler &Scheduler::current() {
    static QtScheduler qt;
    return g_override ? *g_override : qt;
}

void Scheduler::setCurrent(Scheduler *scheduler) { g_override = scheduler; }

static TimerHandle startQtTimer(int64_t ms, bool repeat, QObject *context, std::function<void()> task) {
    auto alive = std::make_shared<bool>(true);
    auto *timer = new QTimer();
    timer->setSingleShot(!repeat);
    timer->setInterval(static_cast<int>(std::max<int64_t>(0, ms)));
    timer->setTimerType(Qt::PreciseTimer);
    QPointer<QObject> ctx(context);
    // Kept apart from ctx, which is null both when no context was given and when it has been
    // destroyed.
    const bool hasContext = context != nullptr;
    QObject::connect(timer, &QTimer::timeout, timer, [timer, alive, ctx, hasContext, repeat, task = std::move(task)] {
        if (!*alive || (hasContext && !ctx)) {
            timer->stop();
            timer->deleteLater();
            return;
        }
        // Cleared before the task runs, so the handle already reads inactive inside it. The timer
        // is still emitting here, hence deleteLater.
        if (!repeat) {
            *alive = false;
            timer->deleteLater();
        }
        task();
    });
    if (context)
        QObject::connect(context, &QObject::destroyed, timer, [timer] {
            timer->stop();
            timer->deleteLater();
        });
    timer->start();
    // A cancelled timer goes with the next turn of its thread's loop, not when it would have
    // fired (a cancelled 10 s wait would otherwise hold its timer and task for 10 s).
    return TimerHandle(alive, [weak = QPointer<QTimer>(timer)] {
        if (weak)
            weak->deleteLater();
    });
}

TimerHandle QtScheduler::singleShot(int64_t delayMs, QObject *context, std::function<void()> task) {
    return startQtTimer(delayMs, false, context, std::move(task));
}

TimerHandle QtScheduler::periodic(int64_t intervalMs, QObject *context, std::function<void()> task) {
    return startQtTimer(intervalMs, true, context, std::move(task));
}

int64_t QtScheduler::nowMs() const { return QDateTime::currentMSecsSinceEpoch(); }

TimerHandle ManualScheduler::add(int64_t delayMs, int64_t interval, QObject *context, std::function<void()> task) {
    auto alive = std::make_shared<bool>(true);
    Task t{m_now + std::max<int64_t>(0, delayMs),
           interval,
           QPointer<QObject>(context),
           context != nullptr,
           alive,
           std::move(task)};
    // The sequence number orders tasks with equal due times by when they were added.
    m_tasks.emplace(std::make_pair(t.due, m_seq++), std::move(t));
    return TimerHandle(alive);
}

TimerHandle ManualScheduler::singleShot(int64_t delayMs, QObject *context, std::function<void()> task) {
    return add(delayMs, 0, context, std::move(task));
}

TimerHandle ManualScheduler::periodic(int64_t intervalMs, QObject *context, std::function<void()> task) {
    // An interval of 0 would mark the task as single shot, so repeats are at least 1 ms apart.
    return add(intervalMs, std::max<int64_t>(1, intervalMs), context, std::move(task));
}

void ManualScheduler::advance(int64_t ms) {
    const int64_t target = m_now + std::max<int64_t>(0, ms);
    while (!m_tasks.empty()) {
        auto it = m_tasks.begin();
        if (it->first.first > target)
            break;
        // Taken out of the map first, because the task may add entries itself.
        Task task = std::move(it->second);
        m_tasks.erase(it);
        if (!*task.alive || (task.hasContext && !task.context))
            continue;
        // The task sees its own due time as now. From 1000, advance(250) runs a 100 ms periodic
        // task at 1100 and 1200, then leaves the clock at 1250.
        m_now = std::max(m_now, task.due);
        if (task.interval > 0) {
            // The copy shares the alive flag, so a task that cancels itself also stops this queued
            // run.
            Task next = task;
            next.due = task.due + task.interval;
            m_tasks.emplace(std::make_pair(next.due, m_seq++), std::move(next));
        } else {
            *task.alive = false;
        }
        task.fn();
    }
    m_now = target;
}

int ManualScheduler::pendingCount() const {
    int n = 0;
    // Cancelled tasks stay in the map until their due time is reached, so they are skipped here.
    for (const auto &[key, task] : m_tasks)
        if (*task.alive && (!task.hasContext || task.context))
            ++n;
    return n;
}

} // namespace sv
