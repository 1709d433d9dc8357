// How closely the clock synchronisation maps server time to local time, under the exchange
// model: a server clock drifting by −200, 0 or +200 ppm, one-way delays of 500 µs + U[0, 2 ms)
// and up to 200 µs of server processing. Each run covers 30 virtual minutes of bursts on the
// session's schedule; from minute 10 on, every 100 ms of local time c, the error is
// computeClientTime(round(S(c))) − c. Seeds 1–10 per drift. Target: rms_error_us ≤ 100 in every
// case; p95 and max are for information. BM_ClockStateFinish times one finish of a burst.
#include "SendspinKit/Clock/SendspinClockState.h"
#include "SendspinKitTestSupport/SendspinBurstDriver.h"
#include "SendspinKitTestSupport/SendspinExchangeModel.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace SendspinKit;
using namespace SendspinKitTestSupport;

namespace {

constexpr qint64 minuteMicros = 60'000'000;
constexpr qint64 stepMicros = 100'000;

struct RunResult {
    std::vector<double> errors;
    int drifting = 0; // samples taken while the filter applied its drift
};

void runOnce(double driftPPM, std::uint64_t seed, RunResult& result)
{
    SendspinExchangeModel model({.driftPPM = driftPPM, .seed = seed});
    SendspinClockState state;
    SendspinBurstDriver driver(model, state, 0);
    for (qint64 c = 10 * minuteMicros; c <= 30 * minuteMicros; c += stepMicros) {
        driver.advanceTo(c);
        const qint64 server = std::llround(model.serverMicros(static_cast<double>(c)));
        result.errors.push_back(static_cast<double>(state.filter.computeClientTime(server) - c));
        if (state.filter.useDrift)
            ++result.drifting;
    }
}

void BM_ClockFilterConvergence(benchmark::State& benchmarkState)
{
    const double driftPPM = static_cast<double>(benchmarkState.range(0));
    RunResult result;
    for (auto _ : benchmarkState) {
        result = {};
        for (std::uint64_t seed = 1; seed <= 10; ++seed)
            runOnce(driftPPM, seed, result);
        benchmark::DoNotOptimize(result.errors.data());
    }
    std::vector<double> magnitudes;
    double sumOfSquares = 0;
    for (const double error : result.errors) {
        sumOfSquares += error * error;
        magnitudes.push_back(std::abs(error));
    }
    std::sort(magnitudes.begin(), magnitudes.end());
    const auto count = static_cast<double>(magnitudes.size());
    benchmarkState.counters["rms_error_us"] = std::sqrt(sumOfSquares / count);
    benchmarkState.counters["p95_error_us"] = magnitudes[static_cast<size_t>(0.95 * (count - 1))];
    benchmarkState.counters["max_error_us"] = magnitudes.back();
    benchmarkState.counters["drift_used_fraction"] = result.drifting / count;
}
BENCHMARK(BM_ClockFilterConvergence)->Arg(-200)->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_ClockStateFinish(benchmark::State& benchmarkState)
{
    SendspinExchangeModel model({.driftPPM = 200, .seed = 1});
    std::vector<SendspinClockBurst> bursts;
    qint64 start = 0;
    for (int i = 0; i < 1000; ++i) {
        SendspinClockBurst burst;
        while (!burst.isComplete()) {
            const SendspinClockSample sample = model.exchange(start);
            burst.add(sample);
            start = sample.t4;
        }
        bursts.push_back(burst);
        start += SendspinBurstDriver::burstIntervalMicros;
    }
    SendspinClockState state;
    size_t next = 0;
    for (auto _ : benchmarkState) {
        if (next == bursts.size()) {
            benchmarkState.PauseTiming();
            state.reset();
            next = 0;
            benchmarkState.ResumeTiming();
        }
        state.finish(bursts[next++]);
        benchmark::DoNotOptimize(state.filter.offset);
    }
}
BENCHMARK(BM_ClockStateFinish);

} // namespace
