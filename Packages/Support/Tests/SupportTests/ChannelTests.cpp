/*
 * Tests Channel and ChannelSender. A table of cases covers the unbounded and newest(n) buffering,
 * finish, a consumer that goes away, a consumer's cancelled wait and what the termination callback
 * reports; single tests cover a channel made finished, a late termination callback, a push from a
 * worker thread, a push after a cancelled wait, and a second concurrent next. A stress test races
 * eight producers against finish and cancel. Fixture holds both ends in optionals so a script can
 * drop the consumer's end, and its consumer coroutine records each value and how the wait ended.
 */
#include "Support/AsyncError.h"
#include "Support/CancellationSource.h"
#include "Support/Channel.h"
#include "Support/ThreadHop.h"
#include "TestSupport/RunTask.h"

#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <latch>
#include <thread>
#include <optional>
#include <vector>

using Support::AsyncError;
using Support::CancellationSource;
using Support::CancelledError;
using Support::Channel;
using Support::ChannelBuffering;
using Support::ChannelSender;
using Support::ChannelTermination;
using TestSupport::runPending;
using TestSupport::runTask;

namespace {

// One consumer that takes values until the channel ends or its wait is cancelled.
struct Fixture {
    explicit Fixture(ChannelBuffering buffering)
    {
        // Both ends come from make; the optionals let a case reset the channel to model a consumer
        // that is gone.
        auto [c, s] = Channel<int>::make(buffering);
        channel.emplace(std::move(c));
        sender.emplace(std::move(s));
        // Records every reason; the tables expect at most one, since the channel terminates only
        // once.
        sender->onTermination([this](ChannelTermination reason) { terminations.push_back(reason); });
    }

    // Consumes at once what is ready, then keeps waiting in the background.
    void startConsumer() { consumer = consume(); }

    // next yields values until it returns nullopt at the end (ended); a cancelled wait throws
    // CancelledError instead (cancelled).
    QCoro::Task<void> consume()
    {
        try {
            while (auto value = co_await channel->next(source.token()))
                received.push_back(*value);
            ended = true;
        } catch (const CancelledError&) {
            cancelled = true;
        }
    }

    std::optional<Channel<int>> channel;
    std::optional<ChannelSender<int>> sender;
    CancellationSource source;
    // Kept here so the suspended consumer lives as long as the fixture and can be handed to
    // runTask.
    QCoro::Task<void> consumer;
    std::vector<int> received;
    std::vector<ChannelTermination> terminations;
    bool ended = false;
    bool cancelled = false;
};

// Expected results for one script: values received, termination reasons, how the consumer ended,
// and whether push(99) is still accepted afterwards.
struct Case {
    const char* id;
    ChannelBuffering buffering;
    std::function<void(Fixture&)> script;
    std::vector<int> received;
    std::vector<ChannelTermination> terminations;
    bool ended;
    bool cancelled;
    bool pushAcceptedAfterwards;
};

using T = ChannelTermination;
// newest(n) keeps only the last n buffered values; unbounded keeps all.
const auto unbounded = ChannelBuffering::unbounded();
const auto newest1 = ChannelBuffering::newest(1);
const auto newest2 = ChannelBuffering::newest(2);

void pushAll(Fixture& f, std::initializer_list<int> values)
{
    for (int v : values)
        f.sender->push(v);
}

class ChannelCases : public testing::TestWithParam<Case> {};

TEST_P(ChannelCases, behavesAsTheTableSays)
{
    const Case& c = GetParam();
    Fixture f(c.buffering);
    c.script(f);
    // Lets a consumer that was started or woken run up to its next wait before the checks.
    runPending();
    EXPECT_EQ(f.received, c.received) << c.id;
    EXPECT_EQ(f.terminations, c.terminations) << c.id;
    EXPECT_EQ(f.ended, c.ended) << c.id;
    EXPECT_EQ(f.cancelled, c.cancelled) << c.id;
    EXPECT_EQ(f.sender->push(99), c.pushAcceptedAfterwards) << c.id;
    // Leave nothing suspended.
    f.sender->finish();
    // Lets the consumer react to the finish so no coroutine stays suspended.
    runPending();
}

// Each case reads as script, then expectations. For newest2, pushing 1 to 4 before any consumer
// leaves 3 and 4. When the consumer is already waiting, 1 goes to it directly; 2 and 3 then buffer
// under newest1, so only 3 survives, giving {1, 3}. Finishing twice still gives one termination.
// Resetting the channel reports cancelled to the producer and refuses later pushes.
INSTANTIATE_TEST_SUITE_P(Table, ChannelCases, testing::Values(
    Case{"unboundedKeepsEveryValueInOrder", unbounded,
         [](Fixture& f) { pushAll(f, {1, 2, 3, 4}); f.startConsumer(); },
         {1, 2, 3, 4}, {}, false, false, true},
    Case{"newestOneKeepsOnlyTheLatest", newest1,
         [](Fixture& f) { pushAll(f, {1, 2, 3}); f.startConsumer(); },
         {3}, {}, false, false, true},
    Case{"newestTwoDropsTheOldest", newest2,
         [](Fixture& f) { pushAll(f, {1, 2, 3, 4}); f.startConsumer(); },
         {3, 4}, {}, false, false, true},
    Case{"valueForAWaitingConsumerIsNotBuffered", newest1,
         [](Fixture& f) { f.startConsumer(); pushAll(f, {1, 2, 3}); },
         {1, 3}, {}, false, false, true},
    Case{"finishEndsTheConsumerAfterTheBuffer", unbounded,
         [](Fixture& f) { pushAll(f, {1, 2}); f.sender->finish(); f.startConsumer(); },
         {1, 2}, {T::finished}, true, false, false},
    Case{"finishWakesAWaitingConsumer", unbounded,
         [](Fixture& f) { f.startConsumer(); f.sender->finish(); f.sender->finish(); },
         {}, {T::finished}, true, false, false},
    Case{"consumerGoneTellsTheProducer", unbounded,
         [](Fixture& f) { f.sender->push(1); f.channel.reset(); },
         {}, {T::cancelled}, false, false, false},
    Case{"cancellingAWaitingConsumer", unbounded,
         [](Fixture& f) { f.startConsumer(); f.sender->push(1); runPending(); f.source.cancel(); },
         {1}, {T::cancelled}, false, true, false},
    Case{"cancelledBeforeTakingDropsTheBuffer", unbounded,
         [](Fixture& f) { pushAll(f, {1, 2}); f.source.cancel(); f.startConsumer(); },
         {}, {T::cancelled}, false, true, false},
    Case{"finishThenConsumerGoneTerminatesOnce", unbounded,
         [](Fixture& f) { f.sender->finish(); f.channel.reset(); },
         {}, {T::finished}, false, false, false}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.id); });

} // namespace

TEST(Channel, createdFinishedEndsAtOnce)
{
    auto channel = Channel<int>::finished();
    // A finished channel's next is ready at once with nullopt, without suspending.
    auto next = channel.next();
    EXPECT_TRUE(next.await_ready());
    EXPECT_EQ(next.await_resume(), std::nullopt);
}

TEST(Channel, terminationCallbackSetLateRunsAtOnce)
{
    auto [channel, sender] = Channel<QString>::make(ChannelBuffering::unbounded());
    sender.finish();
    std::optional<ChannelTermination> seen;
    // A callback set after termination runs immediately with the recorded reason.
    sender.onTermination([&](ChannelTermination reason) { seen = reason; });
    EXPECT_EQ(seen, ChannelTermination::finished);
}

TEST(Channel, pushFromAWorkerResumesTheConsumerOnItsOwnThread)
{
    auto [channel, sender] = Channel<int>::make(ChannelBuffering::unbounded());
    QThread* resumedOn = nullptr;
    // The lambda captures nothing and takes references as parameters: parameters live in the
    // coroutine frame, while captures would die with the lambda object.
    const auto consume = [](Channel<int>& channel, QThread*& resumedOn) -> QCoro::Task<int> {
        auto value = co_await channel.next();
        resumedOn = QThread::currentThread();
        co_return value.value_or(-1);
    };
    auto task = consume(channel, resumedOn);
    // The sender is copied into the worker's closure and pushes from another thread; the consumer
    // is only resumed later when runTask drives it.
    runTask(Support::runOnWorker([sender = sender] { sender.push(42); }));
    EXPECT_EQ(runTask(std::move(task)), 42);
    // The consumer resumes on the test thread, not on the worker that pushed.
    EXPECT_EQ(resumedOn, QThread::currentThread());
}

TEST(Channel, pushToAConsumerWhoseWaitWasJustCancelledIsRefused)
{
    Fixture f(unbounded);
    f.startConsumer();
    f.source.cancel(); // the consumer's wait has not resumed yet
    EXPECT_FALSE(f.sender->push(1)) << "nobody will take it";
    // The refused push also ends the channel with cancelled, before the consumer has resumed.
    EXPECT_TRUE(f.sender->isTerminated());
    EXPECT_EQ(f.terminations, std::vector<ChannelTermination>{ChannelTermination::cancelled});
    EXPECT_FALSE(f.sender->push(2));
    runPending();
    EXPECT_TRUE(f.cancelled);
    EXPECT_TRUE(f.received.empty());
    // The second refused push and the consumer's resumption add no further termination.
    EXPECT_EQ(f.terminations.size(), 1u);
}

namespace {

QCoro::Task<std::optional<int>> takeOne(Channel<int>& channel)
{
    // The awaitable is kept in a named local and moved into co_await.
    auto taking = channel.next();
    std::optional<int> value = co_await std::move(taking);
    co_return value;
}

} // namespace

TEST(Channel, aSecondNextWhileOneWaitsIsRefused)
{
    auto [channel, sender] = Channel<int>::make(unbounded);
    // The first take suspends waiting; a second next while it waits throws AsyncError with kind
    // concurrentWaits.
    auto first = takeOne(channel);
    try {
        runTask(takeOne(channel));
        FAIL() << "expected a refusal";
    } catch (const AsyncError& error) {
        EXPECT_EQ(error.kind(), AsyncError::Kind::concurrentWaits);
    }
    // The refusal leaves the first wait in place: the pushed 5 goes to it.
    EXPECT_TRUE(sender.push(5));
    EXPECT_EQ(runTask(std::move(first)), std::optional<int>(5));
}

TEST(ChannelConcurrency, eightProducersAndFinishAgainstACancellingConsumer)
{
    constexpr int producers = 8;
    constexpr int perProducer = 400;
    for (int round = 0; round < 20; ++round) {
        // Every third round drops values under newest2, so the checks test order and uniqueness,
        // not completeness.
        Fixture f(round % 3 == 0 ? newest2 : unbounded);
        std::atomic<int> terminations{0};
        f.sender->onTermination([&](ChannelTermination) { ++terminations; });
        std::atomic<int> pushed{0};
        // Eight producers plus the finisher and the canceller; the test thread does not arrive,
        // and all ten start together.
        std::latch start(producers + 2);
        std::vector<std::thread> threads;
        for (int p = 0; p < producers; ++p) {
            threads.emplace_back([&, p] {
                start.arrive_and_wait();
                for (int i = 0; i < perProducer; ++i) {
                    // Push returns false once the channel has ended, which stops this producer.
                    if (!f.sender->push(p * perProducer + i))
                        break;
                    ++pushed;
                }
            });
        }
        // Half the rounds end by finish(), half by the consumer's cancellation, each racing
        // the other and the producers.
        const int finishAfter = (round % 2 == 0) ? 300 : 900;
        // Both waiting loops also stop once the channel has terminated, so neither spins if the
        // other ended it first or producers stopped short.
        const int cancelAfter = (round % 2 == 0) ? 900 : 300;
        threads.emplace_back([&] {
            start.arrive_and_wait();
            while (pushed.load() < finishAfter && !f.sender->isTerminated())
                std::this_thread::yield();
            f.sender->finish();
        });
        threads.emplace_back([&] {
            start.arrive_and_wait();
            while (pushed.load() < cancelAfter && !f.sender->isTerminated())
                std::this_thread::yield();
            f.source.cancel();
        });
        f.startConsumer();
        // Drives the consumer on this thread until its loop ends, by finish or by cancellation.
        runTask(std::move(f.consumer));
        for (std::thread& thread : threads)
            thread.join();
        runPending();

        EXPECT_TRUE(f.ended || f.cancelled);
        // The finish and the cancel race, yet exactly one termination is reported.
        EXPECT_EQ(terminations.load(), 1);
        EXPECT_FALSE(f.sender->push(-1)) << "the channel has ended";
        std::vector<int> last(producers, -1);
        for (int value : f.received) {
            // Values are p * 400 + i, so 1203 comes from producer 3 as its value 203.
            const int producer = value / perProducer;
            // Strictly increasing per producer means no value arrived twice or out of that
            // producer's order.
            ASSERT_LT(last[producer], value) << "each value once, in each producer's order";
            last[producer] = value;
        }
    }
}
