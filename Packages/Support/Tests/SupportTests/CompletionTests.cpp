/*
 * Tests Completion, a value or error that is settled once through resolve or reject and awaited by
 * a single coroutine wait that can take a cancellation token. The awaitInto and awaitEnding
 * coroutines record how a wait ended into Observed or Ending, so a test can check those fields
 * right after starting a wait, after runPending drains queued work, or after runTask drives the
 * task to its end. The cases cover waits on an already settled completion, resumption queued on
 * the waiting thread, cancellation, refused second or concurrent waits, abandonment once the last
 * copy is gone, and a race between resolve and cancel.
 */
#include "Support/CancellationSource.h"
#include "Support/Completion.h"
#include "Support/AsyncError.h"
#include "TestSupport/RunTask.h"

#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using Support::AsyncError;
using Support::CancellationSource;
using Support::CancellationToken;
using Support::CancelledError;
using Support::Completion;
using TestSupport::runPending;
using TestSupport::runTask;

namespace {

// Filled by awaitInto; resumed stays false until the coroutine has got past its co_await, which is
// how tests see whether resumption has happened yet.
struct Observed {
    bool resumed = false;
    QThread* thread = nullptr;
    int value = 0;
    bool cancelled = false;
    QString failure;
};

// The completion is taken by value, and copies share one state (a copy resolved elsewhere reaches
// this wait), while seen is a reference that must outlive the returned task.
QCoro::Task<void> awaitInto(Completion<int> completion, CancellationToken token, Observed& seen)
{
    try {
        seen.value = co_await completion.wait(token);
    } catch (const CancelledError&) {
        seen.cancelled = true;
    } catch (const std::exception& error) {
        seen.failure = QString::fromUtf8(error.what());
    }
    // Set on every path out of the try, so thread records where the coroutine was resumed, whether
    // it got a value, a cancellation or a failure.
    seen.resumed = true;
    seen.thread = QThread::currentThread();
}

} // namespace

TEST(Completion, settledBeforeTheWaitDoesNotSuspend)
{
    Completion<int> done;
    // Only the first settling call returns true; the later resolve and reject return false and
    // leave the value at 7.
    EXPECT_TRUE(done.resolve(7));
    EXPECT_FALSE(done.resolve(8));
    EXPECT_FALSE(done.reject(std::make_exception_ptr(std::runtime_error("late"))));
    Observed seen;
    // Because done is already settled, the coroutine runs to its end while it is being created, so
    // seen is filled without runPending.
    auto task = awaitInto(done, {}, seen);
    EXPECT_TRUE(seen.resumed);
    EXPECT_EQ(seen.value, 7);
}

TEST(Completion, waiterResumesQueuedNeverInsideTheResolvingCall)
{
    Completion<int> done;
    Observed seen;
    auto task = awaitInto(done, {}, seen);
    // Resolving with a waiter present queues its resumption instead of running it inside resolve,
    // so seen is unchanged until runPending.
    done.resolve(3);
    EXPECT_FALSE(seen.resumed);
    runPending();
    EXPECT_TRUE(seen.resumed);
    EXPECT_EQ(seen.value, 3);
}

TEST(Completion, resolvedFromAnotherThreadResumesOnTheWaitingThread)
{
    Completion<int> done;
    Observed seen;
    auto task = awaitInto(done, {}, seen);
    // The lambda's copy of done shares its state; the resolution on the other thread is handed
    // back, and runTask on this thread resumes the wait here, as the thread check confirms.
    std::thread([done] { done.resolve(11); }).join();
    runTask(std::move(task));
    EXPECT_EQ(seen.value, 11);
    EXPECT_EQ(seen.thread, QThread::currentThread());
}

TEST(Completion, rejectionAndCancellationReachTheWaiter)
{
    Completion<int> failing;
    Observed failed;
    auto first = awaitInto(failing, {}, failed);
    failing.reject(std::make_exception_ptr(std::runtime_error("broken")));
    runTask(std::move(first));
    EXPECT_EQ(failed.failure, QStringLiteral("broken"));

    CancellationSource source;
    Completion<int> waiting;
    Observed cancelled;
    auto second = awaitInto(waiting, source.token(), cancelled);
    // Cancelling from another thread settles the completion itself, which is why the resolve below
    // returns false.
    std::thread([&source] { source.cancel(); }).join();
    runTask(std::move(second));
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_FALSE(waiting.resolve(1)) << "the cancellation settled it";

    Observed early;
    // The token is already cancelled, so the wait throws before suspending and early is filled at
    // once.
    auto third = awaitInto(Completion<int>(), source.token(), early);
    EXPECT_TRUE(early.cancelled) << "an already cancelled token fails without suspending";
}

namespace {

// How a wait ended: its value, or the kind of its error.
struct Ending {
    // value is set only when the wait succeeds; misuse holds the kind of an AsyncError; done is
    // set however the wait ended.
    std::optional<std::string> value;
    bool cancelled = false;
    std::optional<AsyncError::Kind> misuse;
    bool done = false;
};

// Takes an Awaiter already made by wait(), so a test controls when wait is called apart from when
// the awaiting starts; only CancelledError and AsyncError are caught, others leave through the
// task.
QCoro::Task<void> awaitEnding(Completion<std::string>::Awaiter waiting, Ending& ending)
{
    try {
        ending.value = co_await std::move(waiting);
    } catch (const CancelledError&) {
        ending.cancelled = true;
    } catch (const AsyncError& error) {
        ending.misuse = error.kind();
    }
    ending.done = true;
}

} // namespace

TEST(Completion, aSecondWaitIsRefusedWithAClearErrorNeverAMovedFromValue)
{
    // A retry after a cancelled wait: the cancellation settled the completion, so the second
    // wait is refused (waitedTwice) instead of rethrowing a moved-out error.
    {
        CancellationSource source;
        Completion<std::string> done;
        Ending first, second;
        auto firstTask = awaitEnding(done.wait(source.token()), first);
        source.cancel();
        runPending();
        EXPECT_TRUE(first.cancelled);
        // The first wait is over, so this one finishes at once, without runPending, with
        // waitedTwice.
        auto secondTask = awaitEnding(done.wait(), second);
        EXPECT_TRUE(second.done);
        EXPECT_EQ(second.misuse, AsyncError::Kind::waitedTwice);
    }
    // A second wait after the value was taken.
    {
        Completion<std::string> done;
        done.resolve(std::string(64, 'v'));
        Ending first, second;
        // The value is already set, so this wait takes it at once; the next wait then finds it
        // taken.
        auto firstTask = awaitEnding(done.wait(), first);
        auto secondTask = awaitEnding(done.wait(), second);
        EXPECT_EQ(first.value, std::string(64, 'v'));
        EXPECT_FALSE(second.value);
        EXPECT_EQ(second.misuse, AsyncError::Kind::waitedTwice);
    }
    // Two at once: the second is refused and the first still gets the value.
    {
        Completion<std::string> done;
        Ending first, second;
        auto firstTask = awaitEnding(done.wait(), first);
        // A wait made while the first is still pending fails at once with concurrentWaits and
        // leaves the first waiting.
        auto secondTask = awaitEnding(done.wait(), second);
        EXPECT_EQ(second.misuse, AsyncError::Kind::concurrentWaits);
        done.resolve("late");
        runPending();
        EXPECT_EQ(first.value, "late");
    }
    // An error is copied out, so it stays whole for whoever holds it.
    {
        Completion<std::string> done;
        done.reject(std::make_exception_ptr(std::runtime_error("broken")));
        auto waiting = done.wait();
        // runTask lets the task's exception out, so EXPECT_THROW sees the stored runtime_error
        // rethrown through the awaiter.
        EXPECT_THROW(runTask([](Completion<std::string>::Awaiter w) -> QCoro::Task<std::string> {
                         co_return co_await std::move(w);
                     }(std::move(waiting))),
                     std::runtime_error);
    }
}

// Each copy of a completion counts as a resolver; the wait ends as abandoned only when the last
// copy is destroyed, so making and dropping another copy of copy changes nothing, and resolve
// works through a const copy.
TEST(Completion, droppingEveryResolverEndsTheWaitAsAbandoned)
{
    auto resolver = std::make_optional<Completion<std::string>>();
    Ending ending;
    auto task = awaitEnding(resolver->wait(), ending);
    const Completion<std::string> copy = *resolver;
    resolver.reset();
    runPending();
    EXPECT_FALSE(ending.done) << "a copy can still resolve it";
    {
        const Completion<std::string> last = copy;
    }
    EXPECT_TRUE(copy.resolve("kept"));
    runPending();
    EXPECT_EQ(ending.value, "kept");

    Ending abandoned;
    {
        Completion<std::string> only;
        // The earlier task has finished, so it is replaced; when only leaves the block with this
        // wait pending, the abandoned error is queued and delivered by runPending.
        task = awaitEnding(only.wait(), abandoned);
    }
    runPending();
    EXPECT_EQ(abandoned.misuse, AsyncError::Kind::abandoned);
}

TEST(Completion, aWaitOnAThreadWithoutAnEventLoopFailsInsteadOfHanging)
{
    Completion<std::string> done;
    Ending ending;
    // A plain std::thread has no event loop to resume on, so the wait fails synchronously with
    // noEventLoop; ending is written before join and read after it.
    std::thread([&] {
        auto task = awaitEnding(done.wait(), ending);
    }).join();
    EXPECT_TRUE(ending.done);
    EXPECT_EQ(ending.misuse, AsyncError::Kind::noEventLoop);
}

// Only the manual clock may resume a waiter inside the resolving call.
template <typename C>
concept ResolvesInline = requires(const C& completion) { completion.resolveInline(); };
// The concept asks whether resolveInline can be called on a const completion; Completion<void>
// must not offer it.
static_assert(!ResolvesInline<Completion<void>>);

// Each of the 2000 completions has its own token and pending wait. The resolver thread records in
// resolved whether its resolve won, the canceller cancels each token, and after both join every
// task is driven to its end; each wait must end exactly once, with its number if resolve won and
// as cancelled otherwise.
TEST(CompletionConcurrency, resolveAgainstCancelFromTwoThreadsEndsEachWaitOnce)
{
    constexpr int rounds = 2000;
    std::vector<Completion<std::string>> completions(rounds);
    std::vector<CancellationSource> sources(rounds);
    std::vector<Ending> endings(rounds);
    std::vector<QCoro::Task<void>> waits;
    std::vector<char> resolved(rounds, 0);
    for (int i = 0; i < rounds; ++i)
        waits.push_back(awaitEnding(completions[i].wait(sources[i].token()), endings[i]));

    // Both threads arrive before either starts its loop, so resolve and cancel of the same round
    // overlap as closely as possible.
    std::latch start(2);
    std::thread resolver([&] {
        start.arrive_and_wait();
        for (int i = 0; i < rounds; ++i)
            resolved[i] = completions[i].resolve(std::to_string(i)) ? 1 : 0;
    });
    std::thread canceller([&] {
        start.arrive_and_wait();
        for (int i = 0; i < rounds; ++i)
            sources[i].cancel();
    });
    resolver.join();
    canceller.join();
    for (auto& wait : waits)
        runTask(std::move(wait));

    for (int i = 0; i < rounds; ++i) {
        ASSERT_TRUE(endings[i].done) << i;
        if (resolved[i])
            EXPECT_EQ(endings[i].value, std::to_string(i)) << i;
        else
            EXPECT_TRUE(endings[i].cancelled) << i;
    }
}
