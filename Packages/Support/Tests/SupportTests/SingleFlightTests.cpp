/*
 * Checks SingleFlight, which lets callers that ask for the same key share one running computation.
 * run starts the work for a key that is not in flight, later askers of that key join it, and the
 * entry goes away when the work ends, so nothing is cached. Fixture counts computations and holds
 * each one on a Completion that the test resolves or rejects. The tests cover shared results and
 * failures, and cancelling one asker while the shared work goes on. They also cover keeping
 * captures alive, work that joins its own key and then throws, and a race between the result and
 * cancellations.
 */
#include "Support/CancellationSource.h"
#include "Support/Completion.h"
#include "Support/ManualClock.h"
#include "Support/SingleFlight.h"
#include "TestSupport/RunTask.h"

#include <gtest/gtest.h>

#include <latch>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using Support::CancellationSource;
using Support::CancelledError;
using Support::Completion;
using Support::SingleFlight;
using TestSupport::runTask;

namespace {

// A computation whose end the test decides.
struct Fixture {
    SingleFlight<QString, QString> flights;
    int computations = 0;
    // Every computation started through ask waits on this one Completion, so resolving or
    // rejecting it ends whichever computation is running.
    Completion<QString> release;

    QCoro::Task<QString> ask(const QString& key, Support::CancellationToken token = {})
    {
        // The factory is called only when the key has no flight, so a joining asker never calls
        // compute; computations counts exactly those starts.
        return flights.run(key, [this] { return compute(); }, token);
    }

    QCoro::Task<QString> compute()
    {
        // The count rises before the suspension, so a computation is counted while it is still
        // waiting on release.
        ++computations;
        co_return co_await release.wait();
    }
};

} // namespace

TEST(SingleFlight, concurrentAskersShareOneComputation)
{
    Fixture f;
    auto first = f.ask(QStringLiteral("cover"));
    auto second = f.ask(QStringLiteral("cover"));
    // Until release resolves, the key stays in flight and both askers share the one compute call.
    EXPECT_TRUE(f.flights.isInFlight(QStringLiteral("cover")));
    f.release.resolve(QStringLiteral("image"));
    EXPECT_EQ(runTask(std::move(first)), QStringLiteral("image"));
    EXPECT_EQ(runTask(std::move(second)), QStringLiteral("image"));
    EXPECT_EQ(f.computations, 1);
    EXPECT_FALSE(f.flights.isInFlight(QStringLiteral("cover")));

    // The old Completion is already resolved, so a fresh one is needed; the next ask starts a
    // second computation because the finished flight left no entry behind.
    f.release = Completion<QString>();
    auto later = f.ask(QStringLiteral("cover"));
    f.release.resolve(QStringLiteral("again"));
    EXPECT_EQ(runTask(std::move(later)), QStringLiteral("again")) << "nothing is cached";
    EXPECT_EQ(f.computations, 2);
}

TEST(SingleFlight, oneAskersCancellationLeavesTheOthersResult)
{
    Fixture f;
    CancellationSource impatient;
    auto cancelled = f.ask(QStringLiteral("cover"), impatient.token());
    auto patient = f.ask(QStringLiteral("cover"));
    // Cancelling one asker ends only its own await, with CancelledError; the computation keeps
    // running for the patient asker and is still counted once.
    impatient.cancel();
    EXPECT_THROW(runTask(std::move(cancelled)), CancelledError);
    EXPECT_TRUE(f.flights.isInFlight(QStringLiteral("cover"))) << "the shared work goes on";
    f.release.resolve(QStringLiteral("image"));
    EXPECT_EQ(runTask(std::move(patient)), QStringLiteral("image"));
    EXPECT_EQ(f.computations, 1);
}

TEST(SingleFlight, failureReachesEveryAskerAndKeysAreIndependent)
{
    Fixture f;
    auto first = f.ask(QStringLiteral("a"));
    auto second = f.ask(QStringLiteral("a"));
    // Key b is separate from key a, and its work finishes without suspending, so b is already out
    // of flight when run returns.
    auto other = f.flights.run(QStringLiteral("b"), []() -> QCoro::Task<QString> {
        co_return QStringLiteral("b at once");
    });
    EXPECT_FALSE(f.flights.isInFlight(QStringLiteral("b")));
    // Rejecting release fails the one shared computation, and the same runtime_error reaches both
    // askers of a.
    f.release.reject(std::make_exception_ptr(std::runtime_error("offline")));
    EXPECT_THROW(runTask(std::move(first)), std::runtime_error);
    EXPECT_THROW(runTask(std::move(second)), std::runtime_error);
    EXPECT_EQ(runTask(std::move(other)), QStringLiteral("b at once"));
}

TEST(SingleFlight, aCoroutineLambdaKeepsItsCapturesUntilTheComputationEnds)
{
    using namespace std::chrono_literals;
    Support::ManualClock clock;
    SingleFlight<QString, std::size_t> flights;
    // The string is read after the one-second sleep, so the flight has to keep the lambda and its
    // captures alive until the computation ends; the result is 100.
    auto asking = flights.run(QStringLiteral("k"), [text = std::string(100, 'z'), &clock]() -> QCoro::Task<std::size_t> {
        co_await clock.sleep(1s);
        co_return text.size();
    });
    clock.advance(1s);
    EXPECT_EQ(runTask(std::move(asking)), 100u);
}

TEST(SingleFlight, workThatJoinsItsOwnKeyAndThrowsAtOnceFailsEveryWaiter)
{
    SingleFlight<QString, QString> flights;
    std::optional<QCoro::Task<QString>> joined;
    // While its own work runs, the lambda joins key k, which is in flight at that moment, and then
    // throws before it returns a task. Both the outer run and the joined one must fail with
    // "refused", and k must be out of flight afterwards.
    auto asking = flights.run(QStringLiteral("k"), [&]() -> QCoro::Task<QString> {
        joined.emplace(flights.run(QStringLiteral("k"), []() -> QCoro::Task<QString> { co_return QStringLiteral("never"); }));
        throw std::runtime_error("refused");
    });
    EXPECT_FALSE(flights.isInFlight(QStringLiteral("k")));
    for (QCoro::Task<QString>* task : {&asking, &*joined}) {
        try {
            runTask(std::move(*task));
            FAIL() << "expected the work's error";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "refused");
        }
    }
}

namespace {

// Wraps a Completion wait in a coroutine of its own, so the factory returns a task that the flight
// can own.
QCoro::Task<int> valueOf(Completion<int>::Awaiter waiting)
{
    co_return co_await std::move(waiting);
}

} // namespace

TEST(SingleFlightConcurrency, waitersCancellingAsTheWorkEndsEachEndOnce)
{
    constexpr int rounds = 80;
    constexpr int waitersPerRound = 8;
    for (int round = 0; round < rounds; ++round) {
        SingleFlight<int, int> flights;
        Completion<int> release;
        std::vector<CancellationSource> sources(waitersPerRound);
        std::vector<QCoro::Task<int>> waits;
        for (CancellationSource& source : sources)
            waits.push_back(flights.run(1, [&release] { return valueOf(release.wait()); }, source.token()));

        std::latch start(2);
        std::thread resolver([&] {
            start.arrive_and_wait();
            release.resolve(round);
        });
        std::thread canceller([&] {
            start.arrive_and_wait();
            for (CancellationSource& source : sources)
                source.cancel();
        });
        resolver.join();
        canceller.join();
        // Each wait ends once, either with the round's value or with CancelledError; whichever
        // wins, the flight entry must be gone after all the waits have run.
        for (QCoro::Task<int>& wait : waits) {
            try {
                ASSERT_EQ(runTask(std::move(wait)), round);
            } catch (const CancelledError&) {
            }
        }
        ASSERT_FALSE(flights.isInFlight(1));
    }
}
