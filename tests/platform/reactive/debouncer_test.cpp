/*
 * Drives a debouncer with a manual clock and records when its action runs, so no test has to
 * sleep. The table test replays trigger times and compares the run times, measured from the start.
 * The other tests end a wait early: by flush, by cancel, by losing the context object or by
 * destroying the debouncer. The clock is set up before the debouncer in each of them.
 */
#include "reactive/debouncer.h"

#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct DebounceCase {
    const char *what;
    std::vector<int64_t> triggers; // when trigger() is called, ms from the start
    int64_t until;                 // the clock runs to here
    std::vector<int64_t> runs;     // when the action ran
};

class DebouncerTable : public ::testing::TestWithParam<DebounceCase> {};

TEST_P(DebouncerTable, RunsOnceAfterTheLastTriggerHasBeenQuietForTheDelay) {
    const DebounceCase &c = GetParam();
    sv::ScopedManualClock time;
    const int64_t start = time.clock.nowMs();
    std::vector<int64_t> runs;
    sv::Debouncer debouncer(300, nullptr, [&] { runs.push_back(time.clock.nowMs() - start); });
    int64_t now = 0;
    for (int64_t at : c.triggers) {
        // The clock moves by a step, so the table's absolute times become differences and must be
        // listed in ascending order: {0, 50, 700, 720} gives steps of 0, 50, 650 and 20.
        time.clock.advance(at - now);
        now = at;
        debouncer.trigger();
    }
    // Runs out the rest of the time after the last trigger. With triggers {0, 100} and an end of
    // 399, the run due at 400 is still one millisecond away.
    time.clock.advance(c.until - now);
    EXPECT_EQ(runs, c.runs) << c.what;
}

// An expected run is the last trigger of a burst plus 300, so bursts ending at 50 and 720 run at
// 350 and 1020. With {0, 300} the clock reaches 300 before the second trigger is called, so the
// first run has already happened.
INSTANTIATE_TEST_SUITE_P(
    Cases, DebouncerTable,
    ::testing::Values(DebounceCase{"one trigger", {0}, 1000, {300}}, DebounceCase{"nothing triggered", {}, 1000, {}},
                      DebounceCase{"keystrokes 100 ms apart: one run after the last", {0, 100, 200, 290}, 1000, {590}},
                      DebounceCase{"a pause of exactly the delay lets the first run", {0, 300}, 1000, {300, 600}},
                      DebounceCase{"just under the delay restarts the wait", {0, 299}, 1000, {599}},
                      DebounceCase{"two bursts", {0, 50, 700, 720}, 2000, {350, 1020}},
                      DebounceCase{"not yet due", {0, 100}, 399, {}}),
    [](const auto &info) { return "case" + std::to_string(info.index); });

TEST(Debouncer, FlushCancelAndTheContextEndAWait) {
    sv::ScopedManualClock time;
    int runs = 0;
    auto context = std::make_unique<QObject>();
    sv::Debouncer debouncer(300, context.get(), [&] { ++runs; });

    debouncer.trigger();
    EXPECT_TRUE(debouncer.isPending());
    debouncer.flush(); // runs now, and not again when the wait would have ended
    EXPECT_EQ(runs, 1);
    time.clock.advance(1000);
    EXPECT_EQ(runs, 1);
    debouncer.flush(); // nothing pending: nothing runs
    EXPECT_EQ(runs, 1);

    debouncer.trigger();
    debouncer.cancel();
    time.clock.advance(1000);
    EXPECT_EQ(runs, 1);

    debouncer.trigger();
    context.reset(); // the owner went away while waiting
    time.clock.advance(1000);
    EXPECT_EQ(runs, 1);
    debouncer.trigger(); // and later triggers do nothing
    time.clock.advance(1000);
    EXPECT_EQ(runs, 1);
}

TEST(Debouncer, DestroyedWhileWaitingNeverRuns) {
    sv::ScopedManualClock time;
    int runs = 0;
    {
        // The inner scope destroys the debouncer with its wait still open, while the clock and the
        // counter live on to show a late run.
        sv::Debouncer debouncer(300, nullptr, [&] { ++runs; });
        debouncer.trigger();
    }
    time.clock.advance(1000);
    EXPECT_EQ(runs, 0);
}

} // namespace
