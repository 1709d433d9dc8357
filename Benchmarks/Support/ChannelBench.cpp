// Channel costs on one thread. The round trip (push, then next() finding the value buffered)
// has a target of 1 µs and is set against its floor, a mutex-guarded std::deque doing the same
// push and pop. The hand-off to a consumer already waiting adds one queued resumption through
// the event loop, the price of never running consumer code inside push().
#include "Support/Channel.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <benchmark/benchmark.h>

#include <chrono>
#include <deque>
#include <mutex>

using Support::Channel;
using Support::ChannelBuffering;
using Clock = std::chrono::steady_clock;

namespace {

double nanosecondsPer(Clock::duration elapsed, benchmark::IterationCount iterations)
{
    return std::chrono::duration<double, std::nano>(elapsed).count() / double(iterations);
}

// The floor: the same push and pop on a plain deque behind a mutex.
double floorNanoseconds(benchmark::IterationCount iterations)
{
    std::mutex mutex;
    std::deque<int> queue;
    int sum = 0;
    const auto start = Clock::now();
    for (benchmark::IterationCount i = 0; i < iterations; ++i) {
        {
            std::lock_guard lock(mutex);
            queue.push_back(int(i));
        }
        std::lock_guard lock(mutex);
        sum += queue.front();
        queue.pop_front();
    }
    benchmark::DoNotOptimize(sum);
    return nanosecondsPer(Clock::now() - start, iterations);
}

QCoro::Task<void> roundTrips(benchmark::State& state, Channel<int>& channel,
                             const Support::ChannelSender<int>& sender)
{
    int value = 0;
    for (auto _ : state) {
        sender.push(value);
        auto taken = co_await channel.next();
        benchmark::DoNotOptimize(taken);
        ++value;
    }
}

void ChannelPushNextRoundTrip(benchmark::State& state)
{
    auto [channel, sender] = Channel<int>::make(ChannelBuffering::unbounded());
    const auto start = Clock::now();
    // Every next() finds its value buffered, so the coroutine never suspends.
    auto task = roundTrips(state, channel, sender);
    const double channelNs = nanosecondsPer(Clock::now() - start, state.iterations());
    const double floorNs = floorNanoseconds(state.iterations());
    state.counters["target_ns"] = 1000;
    state.counters["floor_ns"] = floorNs;
    state.counters["ratio_to_floor"] = channelNs / floorNs;
}
BENCHMARK(ChannelPushNextRoundTrip);

QCoro::Task<void> consumeAll(Channel<int>& channel, long& taken)
{
    // GCC 12 with QCoro 0.8: with the awaited optional as a bare condition,
    // `while (co_await channel.next())`, the first hand-off resumes a garbage coroutine handle
    // (a crash in ThreadAnchor's queued resume); naming the result avoids it.
    while (auto value = co_await channel.next())
        ++taken;
}

void ChannelHandOffToWaitingConsumer(benchmark::State& state)
{
    auto [channel, sender] = Channel<int>::make(ChannelBuffering::unbounded());
    long taken = 0;
    auto consumer = consumeAll(channel, taken);
    int value = 0;
    for (auto _ : state) {
        sender.push(value++);
        QCoreApplication::sendPostedEvents();
    }
    sender.finish();
    QCoreApplication::sendPostedEvents();
    if (taken != value)
        state.SkipWithError("the consumer missed values");
}
BENCHMARK(ChannelHandOffToWaitingConsumer);

} // namespace
