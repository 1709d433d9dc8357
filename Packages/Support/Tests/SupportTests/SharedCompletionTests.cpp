/*
 * Checks SharedCompletion, a one-shot result that many coroutines can await. Each test starts
 * waits through awaitInto, then settles or drops the completion. It then runs the pending
 * resumptions with runPending or runTask and reads the Seen records. The tests show that resolve
 * and reject settle only once and report this in their return value, and that waiters resume later
 * rather than inside resolve. They also show that a waiter's own token ends only its wait, and
 * that an unsettled completion that is destroyed fails its waits as abandoned.
 */
#include "Support/AsyncError.h"
#include "Support/CancellationSource.h"
#include "Support/SharedCompletion.h"
#include "TestSupport/RunTask.h"

#include <QThread>
#include <gtest/gtest.h>

#include <latch>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using Support::AsyncError;
using Support::CancellationSource;
using Support::CancelledError;
using Support::SharedCompletion;
using TestSupport::runPending;
using TestSupport::runTask;

namespace {

// Records how one wait ended: at most one of value, cancelled or failure is set, and done and
// thread are filled only when the outcome was a value, CancelledError or a std::exception.
struct Seen {
    std::optional<std::string> value;
    bool cancelled = false;
    std::optional<std::string> failure;
    bool done = false;
    QThread* thread = nullptr;
};

// Takes the awaiter by value so the coroutine frame owns it; cancellation has its own catch clause
// so it is told apart from failures, which are kept by their message.
QCoro::Task<void> awaitInto(SharedCompletion<std::string>::Awaiter waiting, Seen& seen)
{
    try {
        seen.value = co_await std::move(waiting);
    } catch (const CancelledError&) {
        seen.cancelled = true;
    } catch (const std::exception& error) {
        seen.failure = error.what();
    }
    seen.thread = QThread::currentThread();
    seen.done = true;
}

} // namespace

TEST(SharedCompletion, everyWaiterGetsItsOwnCopyBeforeOrAfterItArrives)
{
    SharedCompletion<std::string> shared;
    std::vector<Seen> early(3);
    std::vector<QCoro::Task<void>> waits;
    for (Seen& seen : early)
        waits.push_back(awaitInto(shared.wait(), seen));
    EXPECT_TRUE(shared.resolve(std::string(40, 'v')));
    EXPECT_FALSE(early[0].done) << "never inside resolve()";
    // Only the call that settles returns true; this later resolve and the reject below return
    // false and leave the stored value unchanged.
    EXPECT_FALSE(shared.resolve("second"));
    EXPECT_FALSE(shared.reject(std::make_exception_ptr(std::runtime_error("late"))));
    // resolve only queued the resumptions, so the three early waiters finish here and each gets an
    // equal copy of the 40-character string.
    runPending();
    for (const Seen& seen : early)
        EXPECT_EQ(seen.value, std::string(40, 'v'));

    Seen late;
    // Waiting on a completion that is already settled does not suspend, so awaitInto runs to its
    // end before it returns, with nothing pending to run.
    auto lateWait = awaitInto(shared.wait(), late);
    EXPECT_TRUE(late.done) << "settled already: no suspension";
    EXPECT_EQ(late.value, std::string(40, 'v'));
}

TEST(SharedCompletion, aWaitersCancellationEndsOnlyThatWait)
{
    SharedCompletion<std::string> shared;
    CancellationSource impatient;
    Seen cancelled, patient;
    auto first = awaitInto(shared.wait(impatient.token()), cancelled);
    auto second = awaitInto(shared.wait(), patient);
    // Cancelling impatient's token ends only the first wait; the second stays suspended and the
    // completion stays unsettled.
    impatient.cancel();
    runPending();
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_FALSE(patient.done);
    EXPECT_FALSE(shared.isSettled());

    Seen alreadyCancelled;
    // A token that is already cancelled ends the wait at once, before any pending run.
    auto third = awaitInto(shared.wait(impatient.token()), alreadyCancelled);
    EXPECT_TRUE(alreadyCancelled.cancelled);

    shared.reject(std::make_exception_ptr(std::runtime_error("offline")));
    runPending();
    EXPECT_EQ(patient.failure, "offline");
    Seen after;
    // The stored exception is handed to each waiter without being consumed, so a wait begun after
    // the rejection still sees "offline".
    auto fourth = awaitInto(shared.wait(), after);
    EXPECT_EQ(after.failure, "offline") << "the error is shared, not moved out";
}

TEST(SharedCompletion, droppedUnsettledItEndsItsWaitsAsAbandoned)
{
    Seen seen;
    QCoro::Task<void> wait;
    {
        SharedCompletion<std::string> shared;
        // The completion is destroyed while this wait is suspended; the waiter then fails with the
        // abandoned AsyncError once pending work runs.
        wait = awaitInto(shared.wait(), seen);
    }
    runPending();
    ASSERT_TRUE(seen.failure);
    EXPECT_EQ(*seen.failure, AsyncError(AsyncError::Kind::abandoned).what());

    // The void form resolves with no argument and its awaiter yields nothing; awaiting a resolved
    // gate must not throw.
    SharedCompletion<void> gate;
    gate.resolve();
    EXPECT_NO_THROW(runTask([](SharedCompletion<void>::Awaiter waiting) -> QCoro::Task<void> {
        co_await std::move(waiting);
    }(gate.wait())));
}

TEST(SharedCompletionConcurrency, waitersCancelledWhileItResolvesFromAnotherThread)
{
    constexpr int rounds = 60;
    constexpr int waitersPerRound = 8;
    for (int round = 0; round < rounds; ++round) {
        SharedCompletion<std::string> shared;
        std::vector<CancellationSource> sources(waitersPerRound);
        std::vector<Seen> seen(waitersPerRound);
        std::vector<QCoro::Task<void>> waits;
        for (int i = 0; i < waitersPerRound; ++i)
            waits.push_back(awaitInto(shared.wait(sources[i].token()), seen[i]));
        // The latch lets both threads go together so resolve and the cancel loop overlap. In all
        // 60 rounds of 8 waiters, each waiter must end either cancelled or with that round's
        // value, and it must resume on the test thread even though resolve ran elsewhere.
        std::latch start(2);
        std::thread resolver([&] {
            start.arrive_and_wait();
            shared.resolve(std::to_string(round));
        });
        std::thread canceller([&] {
            start.arrive_and_wait();
            for (CancellationSource& source : sources)
                source.cancel();
        });
        resolver.join();
        canceller.join();
        for (QCoro::Task<void>& wait : waits)
            runTask(std::move(wait));
        for (const Seen& one : seen) {
            ASSERT_TRUE(one.cancelled || one.value == std::to_string(round));
            ASSERT_EQ(one.thread, QThread::currentThread());
        }
    }
}
