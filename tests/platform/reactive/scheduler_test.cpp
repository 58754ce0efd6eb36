/*
 * Checks virtual-time scheduling with a hand-driven clock, comparing traces and counters after
 * each advance, then runs the Qt-backed scheduler on a real event loop. The manual tests start at
 * 0 ms and never sleep, so their exact counts do not depend on machine speed. The last test swaps
 * the current scheduler for the length of a block and expects the Qt one back afterwards.
 */
#include "reactive/scheduler.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ManualScheduler, RunsTasksInDueOrderOnlyWhenAdvanced) {
    sv::ManualScheduler clock(0);
    std::string trace;
    clock.singleShot(100, nullptr, [&] { trace += "b"; });
    clock.singleShot(50, nullptr, [&] { trace += "a"; });
    clock.singleShot(100, nullptr, [&] { trace += "c"; }); // same due time: scheduling order
    clock.advance(49);
    EXPECT_EQ(trace, "");
    clock.advance(1);
    EXPECT_EQ(trace, "a");
    EXPECT_EQ(clock.nowMs(), 50);
    // Goes from 50 to 110 ms, past the shared due time of 100, so both remaining tasks run in one
    // advance.
    clock.advance(60);
    EXPECT_EQ(trace, "abc");
    EXPECT_EQ(clock.pendingCount(), 0);
}

TEST(ManualScheduler, PeriodicCancelAndContextLifetime) {
    sv::ManualScheduler clock(0);
    int ticks = 0, ctxTicks = 0, chained = 0;
    auto handle = clock.periodic(100, nullptr, [&] { ++ticks; });
    auto *ctx = new QObject;
    clock.periodic(100, ctx, [&] { ++ctxTicks; });
    // a task scheduled while advancing runs in the same advance when it falls due
    clock.singleShot(10, nullptr, [&] { clock.singleShot(10, nullptr, [&] { ++chained; }); });
    // 350 ms covers the periods at 100, 200 and 300; the chained task falls due at 10 + 10 = 20
    // ms.
    clock.advance(350);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(ctxTicks, 3);
    EXPECT_EQ(chained, 1);
    handle.cancel();
    EXPECT_FALSE(handle.isActive());
    // The second periodic task's handle was discarded, so only the death of its context can stop
    // it.
    delete ctx;
    clock.advance(1000);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(ctxTicks, 3);
}

TEST(QtScheduler, SingleShotRunsOnTheEventLoopAndCancelStopsIt) {
    sv::QtScheduler scheduler;
    bool ran = false, cancelledRan = false;
    scheduler.singleShot(1, nullptr, [&] { ran = true; });
    // A long wait that is cancelled frees its timer at once (leak checkers see it otherwise).
    auto h = scheduler.singleShot(60'000, nullptr, [&] { cancelledRan = true; });
    h.cancel();
    // Cancelling twice has to be harmless.
    h.cancel();
    QElapsedTimer t;
    t.start();
    while (!ran && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ran);
    EXPECT_FALSE(cancelledRan);
}

TEST(Scheduler, CurrentCanBeReplacedForTests) {
    {
        sv::ScopedManualClock manual;
        EXPECT_EQ(&sv::Scheduler::current(), &manual.clock);
    }
    EXPECT_NE(dynamic_cast<sv::QtScheduler *>(&sv::Scheduler::current()), nullptr);
}

} // namespace
