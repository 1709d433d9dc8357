#include "Support/ClockTimer.h"
#include "Support/ManualClock.h"

#include "TestSupport/RunTask.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(fired, 1);
    clock.advance(60s);
    EXPECT_EQ(fired, 1);

    timer.start(clock, 5s, [&] { fired += 10; });
    timer.start(clock, 5s, [&] { fired += 100; }); // replaces the first run
    clock.advance(5s);
    EXPECT_EQ(fired, 101);

    timer.start(clock, 5s, [&] { fired += 1000; });
    timer.cancel();
    {
        Support::ClockTimer scoped;
        scoped.start(clock, 5s, [&] { fired += 1000; });
    }
    clock.advance(10s);
    TestSupport::runPending();
    EXPECT_EQ(fired, 101);
    EXPECT_EQ(clock.pendingSleepCount(), 0);
}
