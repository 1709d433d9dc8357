/*
 * Checks TaskGroup, which runs child tasks under a shared cancellation token and gathers their
 * results. Fixture's child sleeps on a ManualClock, so the test sets the finishing order by
 * advancing time, and it records the values of children that saw cancellation. waitForAll gives
 * results in the order children were added, while next hands out one finished child at a time with
 * its index. The first failure or the caller's cancellation cancels the other children and is
 * rethrown once every child has ended. Only one waiter may be active at a time.
 */
#include "Support/AsyncError.h"
#include "Support/CancellationSource.h"
#include "Support/ManualClock.h"
#include "Support/TaskGroup.h"
#include "TestSupport/RunTask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Support::AsyncError;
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
    // Values are added in the order children caught CancelledError, which the group does not fix,
    // so the tests sort the values before comparing.
    std::vector<int> cancelledChildren;

    // Sleeps `seconds`, then gives `value` or throws when `value` is negative.
    QCoro::Task<int> child(int value, int seconds, CancellationToken token)
    {
        try {
            co_await clock.sleep(std::chrono::seconds(seconds), token);
        } catch (const CancelledError&) {
            cancelledChildren.push_back(value);
            // The child rethrows after recording, so the group still sees cancellation as that
            // child's outcome.
            throw;
        }
        // A negative value fails only after its sleep, so the seconds also set when the failure
        // happens.
        if (value < 0)
            throw std::runtime_error("child " + std::to_string(value) + " failed");
        co_return value;
    }

    void add(TaskGroup<int>& group, int value, int seconds)
    {
        // The child passes the group's token to its sleep, so group cancellation interrupts the
        // sleep.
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
    // The children end at 1, 2 and 3 seconds, within one 3-second advance, yet the vector follows
    // the order of add: 10, 20, 30.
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
    // Starts child number started, with value started*10 and the duration from seconds, and tracks
    // the largest number running at once.
    const auto startNext = [&] {
        f.add(group, int(started) * 10, seconds[started]);
        ++started;
        mostRunning = std::max(mostRunning, ++running);
    };
    // Two children start up front, and each child handed out by next starts one more, so no more
    // than two run at a time.
    startNext();
    startNext();
    std::vector<std::size_t> order;
    const auto drain = [&]() -> QCoro::Task<void> {
        // next gives an empty optional when no child remains, which ends the loop.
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
        // Each step moves time one second and runs pending resumptions, so the drain loop can hand
        // out the children that finished and start their successors within the same step.
        f.clock.advance(1s);
        runPending();
    }
    runTask(std::move(task));
    // 0 runs 0-4 s; 1 runs 0-1; 2 runs 1-4; 3 runs 4-6 (after 0 or 2); 4 starts next.
    EXPECT_EQ(order.size(), seconds.size());
    // Child 1 has the shortest sleep of the first two, one second, so it comes out first.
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
    // One second is enough: child -2 fails then, and its failure cancels -3, 1 and 4 while they
    // still sleep.
    f.clock.advance(1s);
    try {
        runTask(std::move(all));
        FAIL() << "expected the first failure";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "child -2 failed");
    }
    std::sort(f.cancelledChildren.begin(), f.cancelledChildren.end());
    EXPECT_EQ(f.cancelledChildren, (std::vector<int>{-3, 1, 4}));
    // No sleep is left registered on the clock, so cancelling removed the children's sleeps
    // instead of leaving them to fire.
    EXPECT_EQ(f.clock.pendingSleepCount(), 0);
}

TEST(TaskGroup, callersCancellationReachesEveryChild)
{
    Fixture f;
    CancellationSource caller;
    // The group's token follows the caller's, so cancelling the caller cancels every child before
    // any sleep ends.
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
    // Child -1 sleeps zero seconds and has already failed when checked here, so the group token is
    // cancelled and next rethrows its error.
    EXPECT_TRUE(failing.token().isCancelled());
    EXPECT_THROW(runTask(failing.next()), std::runtime_error);

    TaskGroup<void> empty;
    // An empty void group finishes waitForAll at once, without error.
    EXPECT_NO_THROW(runTask(empty.waitForAll()));

    int ran = 0;
    TaskGroup<void> group;
    // The coroutine lambda captures nothing and takes its state as parameters, so its frame does
    // not depend on the lambda object that started it.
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

TEST(TaskGroup, aCoroutineLambdaKeepsItsCapturesUntilItEndsEvenWhenTheGroupWentFirst)
{
    ManualClock clock;
    std::vector<std::string> seen;
    {
        TaskGroup<std::size_t> group;
        // The captured string is read after a suspension, so the group must keep the lambda alive
        // until the child ends.
        group.add([text = std::string(100, 'x'), &clock](CancellationToken token) -> QCoro::Task<std::size_t> {
            co_await clock.sleep(1s, token);
            co_return text.size();
        });
        auto all = group.waitForAll();
        clock.advance(1s);
        EXPECT_EQ(runTask(std::move(all)), std::vector<std::size_t>{100});

        // Left with a child still running: the child is cancelled and ends later, with its
        // captures intact.
        group.add([label = std::string(100, 'y'), &seen, &clock](CancellationToken token) -> QCoro::Task<std::size_t> {
            try {
                co_await clock.sleep(10s, token);
            } catch (const CancelledError&) {
                seen.push_back(label);
                throw;
            }
            co_return std::size_t{0};
        });
    }
    // Leaving the scope destroyed the group while this child was sleeping; running the pending
    // work delivers its cancellation, and the catch block can still read label.
    runPending();
    EXPECT_EQ(seen, std::vector<std::string>{std::string(100, 'y')});
}

namespace {

// Turns next into a task of the same type that waitForAll returns, so both refusals can be tried
// through one variable.
QCoro::Task<std::vector<int>> takeOne(TaskGroup<int>& group)
{
    auto taking = group.next();
    std::optional<Support::FinishedChild<int>> finished = co_await std::move(taking);
    co_return std::vector<int>{finished ? finished->value : -1};
}

} // namespace

TEST(TaskGroup, aSecondWaiterAtOnceIsRefusedAndTheFirstGoesOn)
{
    Fixture f;
    TaskGroup<int> group;
    f.add(group, 1, 1);
    // first is the active waiter; a waitForAll or next started before it ends fails with
    // concurrentWaits, and first still gets its child after that.
    auto first = group.next();
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto second = attempt == 0 ? group.waitForAll() : takeOne(group);
        try {
            runTask(std::move(second));
            FAIL() << "expected a refusal";
        } catch (const AsyncError& error) {
            EXPECT_EQ(error.kind(), AsyncError::Kind::concurrentWaits);
        }
    }
    f.clock.advance(1s);
    const auto finished = runTask(std::move(first));
    ASSERT_TRUE(finished);
    EXPECT_EQ(finished->value, 1);
}

TEST(TaskGroup, afterAFailureNoMoreValuesAreDeliveredEvenFromSiblingsThatSucceeded)
{
    Fixture f;
    TaskGroup<int> group;
    f.add(group, -1, 1);
    // Ignores its token and succeeds after the failure.
    group.add([&f](CancellationToken) { return f.child(7, 2, {}); });
    auto taking = group.next();
    f.clock.advance(1s);
    runPending();
    EXPECT_FALSE(taking.isReady()) << "waits for every child to end";
    f.clock.advance(1s);
    EXPECT_THROW(runTask(std::move(taking)), std::runtime_error);
    // Once the group has failed, later next calls rethrow a failure instead of handing out 7.
    EXPECT_THROW(runTask(group.next()), std::runtime_error);

    // A callable that throws before it returns its task is a failed child too.
    TaskGroup<int> throwing;
    throwing.add([](CancellationToken) -> QCoro::Task<int> { throw std::runtime_error("no task"); });
    // The failure happens inside add, so the group token is already cancelled when add returns.
    EXPECT_TRUE(throwing.token().isCancelled());
    EXPECT_THROW(runTask(throwing.waitForAll()), std::runtime_error);
}

TEST(TaskGroup, aCancelledCallerSeesCancelledErrorEvenFromAnEmptyGroup)
{
    CancellationSource caller;
    caller.cancel();
    TaskGroup<int> empty(caller.token());
    // With the caller's token already cancelled and no children, both waitForAll and next throw
    // CancelledError instead of returning an empty result.
    EXPECT_THROW(runTask(empty.waitForAll()), CancelledError);
    EXPECT_THROW(runTask(empty.next()), CancelledError);

    // Children that ignore the cancellation and succeed do not turn it into success.
    Fixture f;
    CancellationSource later;
    TaskGroup<int> group(later.token());
    group.add([&f](CancellationToken) { return f.child(5, 1, {}); });
    auto all = group.waitForAll();
    // Cancellation comes before the child's one-second sleep ends; the child still returns 5, but
    // the group reports CancelledError.
    later.cancel();
    f.clock.advance(1s);
    EXPECT_THROW(runTask(std::move(all)), CancelledError);
}
