/*
 * Drives a ManualClock by hand and records, through Fixture's sleeper coroutines, which sleeps
 * ended and at what elapsed time; a negated id marks a cancelled sleep. A parameterised table
 * checks that advance() fires due sleeps in deadline order, keeps start order on ties, and never
 * fires early. Standalone tests cover four more cases: a sleep started by woken code inside one
 * advance, a sleep cancelled through a token, destroying the clock while a sleep is pending, and a
 * sleep whose deadline would pass the last time point.
 */
#include "Support/CancellationSource.h"
#include "Support/ManualClock.h"
#include "TestSupport/RunTask.h"

#include <gtest/gtest.h>

#include <vector>

using namespace std::chrono_literals;
using Support::CancellationSource;
using Support::CancellationToken;
using Support::CancelledError;
using Support::ManualClock;
using TestSupport::runPending;

namespace {

using Ms = std::chrono::milliseconds;

// One recorded wake-up: the sleeper's id, negative when its sleep was cancelled, and the clock's
// elapsed time at that moment.
struct Wake {
    int sleeper;
    Ms at;
    bool operator==(const Wake&) const = default;
};

struct Fixture {
    ManualClock clock;
    std::vector<Wake> wakes;

    Ms elapsed() const { return std::chrono::duration_cast<Ms>(clock.now().time_since_epoch()); }

    // Pushes {id, elapsed} on a normal wake and {-id, elapsed} when the sleep throws
    // CancelledError, so one vector shows both the order and the outcome of every sleep.
    QCoro::Task<void> sleeper(int id, Ms duration, CancellationToken token = {})
    {
        try {
            co_await clock.sleep(duration, token);
            wakes.push_back({id, elapsed()});
        } catch (const CancelledError&) {
            wakes.push_back({-id, elapsed()});
        }
    }
};

struct Case {
    const char* id;
    std::vector<Ms> sleeps;   // sleeper i+1 sleeps sleeps[i]
    std::vector<Ms> advances; // steps, each checked against the wakes so far
    // wakesAfterEachStep[k] is the whole wakes vector expected after advances[k], not just the
    // wakes added by that step, so it needs one entry per advance.
    std::vector<std::vector<Wake>> wakesAfterEachStep;
};

class ManualClockOrder : public testing::TestWithParam<Case> {};

TEST_P(ManualClockOrder, firesDueSleepsInDeadlineOrderNeverBefore)
{
    const Case& c = GetParam();
    Fixture f;
    std::vector<QCoro::Task<void>> tasks;
    // All sleepers register before the first advance, so ties can only be broken by the order of
    // these calls.
    for (std::size_t i = 0; i < c.sleeps.size(); ++i)
        tasks.push_back(f.sleeper(int(i) + 1, c.sleeps[i]));
    for (std::size_t step = 0; step < c.advances.size(); ++step) {
        f.clock.advance(c.advances[step]);
        EXPECT_EQ(f.wakes, c.wakesAfterEachStep[step]) << c.id << " step " << step;
    }
}

// First row traced: sleeps of 30, 10 and 20 ms and a single 30 ms advance wake sleepers 2, 3 and 1
// at 10, 20 and 30 ms. Each wake is stamped with its own deadline, not the end of the step. In
// zeroAdvanceFiresNothing, the 0 and -5 ms advances leave the 1 ms sleep pending.
INSTANTIATE_TEST_SUITE_P(Table, ManualClockOrder, testing::Values(
    Case{"oneStepWakesAllInDeadlineOrder", {Ms(30), Ms(10), Ms(20)}, {Ms(30)},
         {{{2, Ms(10)}, {3, Ms(20)}, {1, Ms(30)}}}},
    Case{"sameDeadlineKeepsStartOrder", {Ms(5), Ms(5), Ms(5)}, {Ms(5)},
         {{{1, Ms(5)}, {2, Ms(5)}, {3, Ms(5)}}}},
    Case{"neverBeforeTheDeadline", {Ms(10)}, {Ms(9), Ms(1)},
         {{}, {{1, Ms(10)}}}},
    Case{"zeroAdvanceFiresNothing", {Ms(1)}, {Ms(0), Ms(-5), Ms(1)},
         {{}, {}, {{1, Ms(1)}}}},
    Case{"zeroSleepNeedsNoAdvance", {Ms(0), Ms(2)}, {Ms(2)},
         {{{1, Ms(0)}, {2, Ms(2)}}}}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.id); });

} // namespace

TEST(ManualClock, sleepStartedByWokenCodeFiresWithinTheSameStep)
{
    ManualClock clock;
    std::vector<Ms> wakes;
    const auto elapsed = [&] { return std::chrono::duration_cast<Ms>(clock.now().time_since_epoch()); };
    const auto retry = [&]() -> QCoro::Task<void> {
        for (int attempt = 0; attempt < 3; ++attempt) {
            co_await clock.sleep(2s);
            wakes.push_back(elapsed());
        }
    };
    auto task = retry();
    // The first wake at 2 s starts another sleep, whose 4 s deadline still falls inside this 5 s
    // advance, so it fires in the same call. The third sleep's 6 s deadline lies past 5 s and
    // waits for the next advance.
    clock.advance(5s);
    EXPECT_EQ(wakes, (std::vector<Ms>{2s, 4s}));
    // After the advance, the clock stands at the full advanced total, not at the last deadline it
    // fired.
    EXPECT_EQ(elapsed(), Ms(5s));
    clock.advance(1s);
    EXPECT_EQ(wakes, (std::vector<Ms>{2s, 4s, 6s}));
    EXPECT_TRUE(task.isReady());
}

TEST(ManualClock, cancelledSleepEndsWithCancelledErrorAndNeverFires)
{
    Fixture f;
    CancellationSource source;
    auto cancelled = f.sleeper(1, Ms(10), source.token());
    auto other = f.sleeper(2, Ms(20));
    // Each pending sleep is counted, and cancelling the token drops the cancelled one from the
    // count at once. Its -1 wake is checked only after runPending() has run the queued work.
    EXPECT_EQ(f.clock.pendingSleepCount(), 2);
    source.cancel();
    EXPECT_EQ(f.clock.pendingSleepCount(), 1);
    runPending();
    EXPECT_EQ(f.wakes, (std::vector<Wake>{{-1, Ms(0)}}));
    f.clock.advance(Ms(20));
    EXPECT_EQ(f.wakes, (std::vector<Wake>{{-1, Ms(0)}, {2, Ms(20)}}));

    // The source stays cancelled, so sleeper 3 fails at the current 20 ms with no advance at all.
    auto early = f.sleeper(3, Ms(0), source.token());
    EXPECT_EQ(f.wakes.back(), (Wake{-3, Ms(20)})) << "a cancelled token fails even a zero sleep";
}

TEST(ManualClock, destroyingTheClockCancelsPendingSleeps)
{
    bool cancelled = false;
    QCoro::Task<void> task;
    {
        ManualClock clock;
        task = [](ManualClock& clock, bool& cancelled) -> QCoro::Task<void> {
            try {
                co_await clock.sleep(1h);
            } catch (const CancelledError&) {
                cancelled = true;
            }
        }(clock, cancelled);
    }
    // The clock was destroyed while the one-hour sleep was pending; running the task afterwards
    // shows the coroutine resumed through CancelledError.
    TestSupport::runTask(std::move(task));
    EXPECT_TRUE(cancelled);
}

TEST(ManualClock, aSleepPastTheEndOfTimeWaitsForTheLastTimePoint)
{
    // Starting one hour past the zero time point makes now() plus nanoseconds::max() exceed
    // TimePoint::max(). The sleep is expected to wait for TimePoint::max() itself, which a
    // 100-year advance does not reach.
    ManualClock clock(ManualClock::TimePoint{} + 1h);
    bool woke = false;
    auto task = [](ManualClock& clock, bool& woke) -> QCoro::Task<void> {
        co_await clock.sleep(std::chrono::nanoseconds::max());
        woke = true;
    }(clock, woke);
    clock.advance(std::chrono::hours(24 * 365 * 100));
    EXPECT_FALSE(woke);
    // This advance also runs past the end, and the clock is expected to stop at TimePoint::max()
    // rather than wrap around.
    clock.advance(std::chrono::nanoseconds::max());
    EXPECT_TRUE(woke);
    EXPECT_EQ(clock.now(), ManualClock::TimePoint::max());
}
