#include "Support/CancellationSource.h"
#include "Support/ManualClock.h"
#include "Support/TaskGroup.h"
#include "TestSupport/RunTask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

using namespace std::chrono_literals;
using Support::CancellationSource;
using Support::CancellationToken;
using Support::CancelledError;
using Support::ManualClock;
using Support::TaskGroup;
using TestSupport::runPending;
using TestSupport::runTask;

namespace {

struct Fixture {
    ManualClock clock;
    std::vector<int> cancelledChildren;

    // Sleeps `seconds`, then gives `value` or throws when `value` is negative.
    QCoro::Task<int> child(int value, int seconds, CancellationToken token)
    {
        try {
            co_await clock.sleep(std::chrono::seconds(seconds), token);
        } catch (const CancelledError&) {
            cancelledChildren.push_back(value);
            throw;
        }
        if (value < 0)
            throw std::runtime_error("child " + std::to_string(value) + " failed");
        co_return value;
    }

    void add(TaskGroup<int>& group, int value, int seconds)
    {
        group.add([this, value, seconds](CancellationToken token) { return child(value, seconds, token); });
    }
};

} // namespace

TEST(TaskGroup, resultsComeInSubmissionOrderWhateverTheFinishingOrder)
{
    Fixture f;
    TaskGroup<int> group;
    f.add(group, 10, 3);
    f.add(group, 20, 1);
    f.add(group, 30, 2);
    auto all = group.waitForAll();
    f.clock.advance(3s);
    EXPECT_EQ(runTask(std::move(all)), (std::vector<int>{10, 20, 30}));
}

TEST(TaskGroup, nextHandsOutChildrenInFinishingOrderAndKeepsABound)
{
    Fixture f;
    TaskGroup<int> group;
    const std::vector<int> seconds{4, 1, 3, 2, 1};
    std::size_t started = 0;
    int running = 0;
    int mostRunning = 0;
    const auto startNext = [&] {
        f.add(group, int(started) * 10, seconds[started]);
        ++started;
        mostRunning = std::max(mostRunning, ++running);
    };
    startNext();
    startNext();
    std::vector<std::size_t> order;
    const auto drain = [&]() -> QCoro::Task<void> {
        while (auto finished = co_await group.next()) {
            --running;
            EXPECT_EQ(finished->value, int(finished->index) * 10);
            order.push_back(finished->index);
            if (started < seconds.size())
                startNext();
        }
    };
    auto task = drain();
    for (int second = 0; second < 8; ++second) {
        f.clock.advance(1s);
        runPending();
    }
    runTask(std::move(task));
    // 0 runs 0-4 s; 1 runs 0-1; 2 runs 1-4; 3 runs 4-6 (after 0 or 2); 4 starts next.
    EXPECT_EQ(order.size(), seconds.size());
    EXPECT_EQ(order.front(), 1u);
    EXPECT_EQ(mostRunning, 2);
}

TEST(TaskGroup, firstFailureCancelsTheOthersAndIsRethrown)
{
    Fixture f;
    TaskGroup<int> group;
    f.add(group, 1, 10);
    f.add(group, -2, 1);
    f.add(group, -3, 2);
    f.add(group, 4, 10);
    auto all = group.waitForAll();
    f.clock.advance(1s);
    try {
        runTask(std::move(all));
        FAIL() << "expected the first failure";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "child -2 failed");
    }
    std::sort(f.cancelledChildren.begin(), f.cancelledChildren.end());
    EXPECT_EQ(f.cancelledChildren, (std::vector<int>{-3, 1, 4}));
    EXPECT_EQ(f.clock.pendingSleepCount(), 0);
}

TEST(TaskGroup, callersCancellationReachesEveryChild)
{
    Fixture f;
    CancellationSource caller;
    TaskGroup<int> group(caller.token());
    f.add(group, 1, 5);
    f.add(group, 2, 6);
    f.add(group, 3, 7);
    auto all = group.waitForAll();
    caller.cancel();
    EXPECT_THROW(runTask(std::move(all)), CancelledError);
    std::sort(f.cancelledChildren.begin(), f.cancelledChildren.end());
    EXPECT_EQ(f.cancelledChildren, (std::vector<int>{1, 2, 3}));
}

TEST(TaskGroup, childFailingAtOnceAndVoidGroups)
{
    Fixture f;
    TaskGroup<int> failing;
    f.add(failing, -1, 0);
    f.add(failing, 2, 5);
    EXPECT_TRUE(failing.token().isCancelled());
    EXPECT_THROW(runTask(failing.next()), std::runtime_error);

    TaskGroup<void> empty;
    EXPECT_NO_THROW(runTask(empty.waitForAll()));

    int ran = 0;
    TaskGroup<void> group;
    const auto work = [](ManualClock& clock, int& ran, CancellationToken token) -> QCoro::Task<void> {
        co_await clock.sleep(1s, token);
        ++ran;
    };
    group.add([&](CancellationToken token) { return work(f.clock, ran, token); });
    group.add([&](CancellationToken token) { return work(f.clock, ran, token); });
    auto all = group.waitForAll();
    f.clock.advance(1s);
    runTask(std::move(all));
    EXPECT_EQ(ran, 2);
}
