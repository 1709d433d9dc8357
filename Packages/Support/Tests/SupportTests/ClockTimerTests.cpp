/*
 * Tests ClockTimer on a ManualClock and on SystemClock. It checks running once at the deadline, a
 * restart replacing the pending action, and cancel or destruction stopping it. Zero and negative
 * delays run later through the event loop, never inside start, and an action may restart its own
 * timer. Thirty thousand zero-delay restarts must complete without deepening the stack.
 */
#include "Support/ClockTimer.h"
#include "Support/ManualClock.h"
#include "Support/SystemClock.h"

#include "TestSupport/RunTask.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace std::chrono_literals;

TEST(ClockTimer, RunsOnceAtItsDeadlineUnlessCancelledOrRestarted)
{
    Support::ManualClock clock;
    int fired = 0;
    Support::ClockTimer timer;
    timer.start(clock, 10s, [&] { ++fired; });
    clock.advance(9s);
    EXPECT_EQ(fired, 0);
    clock.advance(1s);
    // Advancing 9s and then 1s reaches the 10s deadline exactly once; the further 60s fires
    // nothing.
    EXPECT_EQ(fired, 1);
    clock.advance(60s);
    EXPECT_EQ(fired, 1);

    timer.start(clock, 5s, [&] { fired += 10; });
    timer.start(clock, 5s, [&] { fired += 100; }); // replaces the first run
    clock.advance(5s);
    // 1 from the first run plus 100 from the replacement; the replaced +10 never ran.
    EXPECT_EQ(fired, 101);

    timer.start(clock, 5s, [&] { fired += 1000; });
    timer.cancel();
    {
        // Destroying a started timer stops its action just as cancel does.
        Support::ClockTimer scoped;
        scoped.start(clock, 5s, [&] { fired += 1000; });
    }
    clock.advance(10s);
    TestSupport::runPending();
    EXPECT_EQ(fired, 101);
    // Neither the cancelled nor the destroyed timer leaves a sleep waiting on the clock.
    EXPECT_EQ(clock.pendingSleepCount(), 0);
}

namespace {

// Both sleepers: the manual clock of tests and the real one.
struct Clocks {
    Support::ManualClock manual;
    // SystemClock::shared() is the real clock; the same tests then run against both.
    std::vector<Support::Sleeper*> all() { return {&manual, &Support::SystemClock::shared()}; }
};

} // namespace

TEST(ClockTimer, aDueTimerRunsThroughTheEventLoopNeverInsideStart)
{
    Clocks clocks;
    for (Support::Sleeper* clock : clocks.all()) {
        // Zero and a negative delay are both already due when start is called.
        for (const auto duration : {std::chrono::nanoseconds(0), std::chrono::nanoseconds(-5s)}) {
            int fired = 0;
            Support::ClockTimer timer;
            timer.start(*clock, duration, [&] { ++fired; });
            // The action waits for the event loop even though it is due.
            EXPECT_EQ(fired, 0);
            EXPECT_TRUE(timer.isActive());
            TestSupport::runPending();
            EXPECT_EQ(fired, 1);
            EXPECT_FALSE(timer.isActive()) << "its action has run";

            timer.start(*clock, duration, [&] { fired += 10; });
            // Cancelling before the event loop runs stops even an already due action.
            timer.cancel();
            TestSupport::runPending();
            EXPECT_EQ(fired, 1);
        }
    }

    Support::ClockTimer timer;
    int fired = 0;
    timer.start(clocks.manual, 1s, [&] {
        // Restarting from inside its own action leaves the timer active for the second run.
        if (++fired == 1)
            timer.start(clocks.manual, 1s, [&] { ++fired; });
    });
    clocks.manual.advance(1s);
    EXPECT_TRUE(timer.isActive()) << "restarted by its action";
    clocks.manual.advance(1s);
    EXPECT_EQ(fired, 2);
    EXPECT_FALSE(timer.isActive());
}

TEST(ClockTimerConcurrency, timersRestartingThemselvesWithZeroDoNotRecurse)
{
    // Each restart inside the action would nest one more start() before the mend: this many
    // overflow the stack.
    constexpr int restarts = 30000;
    Clocks clocks;
    for (Support::Sleeper* clock : clocks.all()) {
        Support::ClockTimer timer;
        int count = 0;
        // again is captured by reference so each restart passes the same function; each run queues
        // the next run instead of nesting it.
        std::function<void()> again = [&] {
            if (++count < restarts)
                timer.start(*clock, 0s, again);
        };
        timer.start(*clock, 0s, again);
        TestSupport::runPending();
        // All 30000 runs completed, and the last one left the timer inactive.
        EXPECT_EQ(count, restarts);
        EXPECT_FALSE(timer.isActive());
    }
}
