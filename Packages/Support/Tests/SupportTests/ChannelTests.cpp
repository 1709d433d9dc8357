#include "Support/CancellationSource.h"
#include "Support/Channel.h"
#include "Support/ThreadHop.h"
#include "TestSupport/RunTask.h"

#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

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
        auto [c, s] = Channel<int>::make(buffering);
        channel.emplace(std::move(c));
        sender.emplace(std::move(s));
        sender->onTermination([this](ChannelTermination reason) { terminations.push_back(reason); });
    }

    // Consumes at once what is ready, then keeps waiting in the background.
    void startConsumer() { consumer = consume(); }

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
    QCoro::Task<void> consumer;
    std::vector<int> received;
    std::vector<ChannelTermination> terminations;
    bool ended = false;
    bool cancelled = false;
};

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
    runPending();
    EXPECT_EQ(f.received, c.received) << c.id;
    EXPECT_EQ(f.terminations, c.terminations) << c.id;
    EXPECT_EQ(f.ended, c.ended) << c.id;
    EXPECT_EQ(f.cancelled, c.cancelled) << c.id;
    EXPECT_EQ(f.sender->push(99), c.pushAcceptedAfterwards) << c.id;
    // Leave nothing suspended.
    f.sender->finish();
    runPending();
}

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
    auto next = channel.next();
    EXPECT_TRUE(next.await_ready());
    EXPECT_EQ(next.await_resume(), std::nullopt);
}

TEST(Channel, terminationCallbackSetLateRunsAtOnce)
{
    auto [channel, sender] = Channel<QString>::make(ChannelBuffering::unbounded());
    sender.finish();
    std::optional<ChannelTermination> seen;
    sender.onTermination([&](ChannelTermination reason) { seen = reason; });
    EXPECT_EQ(seen, ChannelTermination::finished);
}

TEST(Channel, pushFromAWorkerResumesTheConsumerOnItsOwnThread)
{
    auto [channel, sender] = Channel<int>::make(ChannelBuffering::unbounded());
    QThread* resumedOn = nullptr;
    const auto consume = [](Channel<int>& channel, QThread*& resumedOn) -> QCoro::Task<int> {
        auto value = co_await channel.next();
        resumedOn = QThread::currentThread();
        co_return value.value_or(-1);
    };
    auto task = consume(channel, resumedOn);
    runTask(Support::runOnWorker([sender = sender] { sender.push(42); }));
    EXPECT_EQ(runTask(std::move(task)), 42);
    EXPECT_EQ(resumedOn, QThread::currentThread());
}
