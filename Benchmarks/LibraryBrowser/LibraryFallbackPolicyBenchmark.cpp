// One fallback policy decision: handle() per event kind, on two and on three sources, from a
// prepared state, plus the worked fall-back-and-restore sequence.
//
// Target: a decision (one handle() call with its effect list) takes at most 10 µs. Each
// iteration copies the prepared policy first (its health map is shared until handle() writes
// it), so the figures include that copy and are an upper bound of the decision alone.
#include "LibraryBrowser/LibraryFallbackPolicy.h"

#include <benchmark/benchmark.h>

#include <QSet>

using namespace LibraryBrowser;
using namespace std::chrono_literals;
using FallbackBenchEvent = LibraryFallbackPolicy::Event;

namespace {

// The first id is the preferred source, since fallbackBenchPolicy passes order.first() with the
// whole order. The third id is added only for the three-source runs.
QStringList fallbackBenchOrder(int sources)
{
    QStringList ids{"musicAssistant", "folder"};
    if (sources > 2)
        ids.append("spare");
    return ids;
}

// Every id counts as configured, so the configuration check never turns a source away in these
// runs.
bool fallbackBenchConfigured(const QString&)
{
    return true;
}

LibraryFallbackPolicy fallbackBenchPolicy(int sources)
{
    const QStringList order = fallbackBenchOrder(sources);
    return LibraryFallbackPolicy(order, order.first(), RetrySchedule::defaultSchedule());
}

// Feeds the events to a fresh policy of `sources` sources.
LibraryFallbackPolicy fallbackBenchPrepared(int sources, const QList<std::pair<FallbackBenchEvent, int>>& events)
{
    // Each event is handled at its own time in seconds, and its effects are dropped; only the
    // resulting state is kept.
    LibraryFallbackPolicy policy = fallbackBenchPolicy(sources);
    for (const auto& [event, seconds] : events)
        policy.handle(event, fallbackBenchConfigured, std::chrono::seconds(seconds));
    return policy;
}

// On the folder after a failure of Music Assistant; its retry timer is out.
LibraryFallbackPolicy fallbackBenchOnFallback(int sources)
{
    // Both probes are handled at 0 s: Music Assistant is reported unreachable, and then the folder
    // reachable.
    return fallbackBenchPrepared(
        sources, {{FallbackBenchEvent::probeResult("musicAssistant", SourceProbeOutcome::unreachable("down")), 0},
                  {FallbackBenchEvent::probeResult("folder", SourceProbeOutcome::reachable()), 0}});
}

void fallbackBenchDecide(benchmark::State& state, const LibraryFallbackPolicy& prepared,
                         const FallbackBenchEvent& event, std::chrono::seconds now)
{
    const LibraryFallbackPolicy::Configured configured = fallbackBenchConfigured;
    for (auto _ : state) {
        // Copying inside the loop makes every iteration decide from the same prepared state.
        // Without the copy, each handle() would start from the state the previous one left.
        LibraryFallbackPolicy policy = prepared;
        auto effects = policy.handle(event, configured, now);
        // Keeps the effect list from being optimised away, so building it stays in the timing.
        benchmark::DoNotOptimize(effects);
    }
}

void BM_FallbackStart(benchmark::State& state)
{
    fallbackBenchDecide(state, fallbackBenchPolicy(int(state.range(0))), FallbackBenchEvent::start(), 0s);
}

void BM_FallbackFailureReportedRecent(benchmark::State& state)
{
    // Music Assistant is seen reachable at 10 s and the failure arrives at 13 s, 3 s later. In the
    // NotRecent case no reachable probe precedes the failure.
    const auto prepared = fallbackBenchPrepared(
        int(state.range(0)), {{FallbackBenchEvent::probeResult("musicAssistant", SourceProbeOutcome::reachable()), 10}});
    fallbackBenchDecide(state, prepared, FallbackBenchEvent::failureReported("musicAssistant"), 13s);
}

void BM_FallbackFailureReportedNotRecent(benchmark::State& state)
{
    fallbackBenchDecide(state, fallbackBenchPolicy(int(state.range(0))),
                        FallbackBenchEvent::failureReported("musicAssistant"), 13s);
}

void BM_FallbackProbeResultUnreachableAdvances(benchmark::State& state)
{
    fallbackBenchDecide(state, fallbackBenchPolicy(int(state.range(0))),
                        FallbackBenchEvent::probeResult("musicAssistant", SourceProbeOutcome::unreachable("down")), 1s);
}

void BM_FallbackProbeResultReachableSwitches(benchmark::State& state)
{
    // Music Assistant is unreachable at 0 s, and the timed decision is the folder's reachable
    // result at 1 s.
    const auto prepared = fallbackBenchPrepared(
        int(state.range(0)),
        {{FallbackBenchEvent::probeResult("musicAssistant", SourceProbeOutcome::unreachable("down")), 0}});
    fallbackBenchDecide(state, prepared, FallbackBenchEvent::probeResult("folder", SourceProbeOutcome::reachable()), 1s);
}

void BM_FallbackProbeDue(benchmark::State& state)
{
    fallbackBenchDecide(state, fallbackBenchOnFallback(int(state.range(0))),
                        FallbackBenchEvent::probeDue("musicAssistant"), 5s);
}

void BM_FallbackUserSelected(benchmark::State& state)
{
    fallbackBenchDecide(state, fallbackBenchOnFallback(int(state.range(0))), FallbackBenchEvent::userSelected("folder"),
                        3s);
}

void BM_FallbackConfiguredChanged(benchmark::State& state)
{
    fallbackBenchDecide(state, fallbackBenchOnFallback(int(state.range(0))), FallbackBenchEvent::configuredChanged(),
                        3s);
}

void BM_FallbackRetryRequested(benchmark::State& state)
{
    fallbackBenchDecide(state, fallbackBenchOnFallback(int(state.range(0))), FallbackBenchEvent::retryRequested(), 10s);
}

// Fall back, two retries, restore: six decisions per iteration.
void BM_FallbackWorkedSequence(benchmark::State& state)
{
    // Times run 1, 2, 7, 8, 18 and 19 s. The two probeDue events at 7 s and 18 s each come one
    // second before their probe result, and the last result restores Music Assistant.
    const QList<std::pair<FallbackBenchEvent, std::chrono::seconds>> sequence{
        {FallbackBenchEvent::probeResult("musicAssistant", SourceProbeOutcome::unreachable("down")), 1s},
        {FallbackBenchEvent::probeResult("folder", SourceProbeOutcome::reachable()), 2s},
        {FallbackBenchEvent::probeDue("musicAssistant"), 7s},
        {FallbackBenchEvent::probeResult("musicAssistant", SourceProbeOutcome::unreachable("down")), 8s},
        {FallbackBenchEvent::probeDue("musicAssistant"), 18s},
        {FallbackBenchEvent::probeResult("musicAssistant", SourceProbeOutcome::reachable()), 19s}};
    const LibraryFallbackPolicy prepared = fallbackBenchPolicy(2);
    const LibraryFallbackPolicy::Configured configured = fallbackBenchConfigured;
    for (auto _ : state) {
        LibraryFallbackPolicy policy = prepared;
        for (const auto& [event, now] : sequence) {
            auto effects = policy.handle(event, configured, now);
            benchmark::DoNotOptimize(effects);
        }
    }
    // Counts each of the six decisions as an item, so the reported rate is decisions per second
    // rather than sequences.
    state.SetItemsProcessed(state.iterations() * sequence.size());
}

} // namespace

// Each Arg becomes state.range(0), the number of sources. The worked sequence always runs on two
// sources.
BENCHMARK(BM_FallbackStart)->Arg(2)->Arg(3);
BENCHMARK(BM_FallbackFailureReportedRecent)->Arg(2)->Arg(3);
BENCHMARK(BM_FallbackFailureReportedNotRecent)->Arg(2)->Arg(3);
BENCHMARK(BM_FallbackProbeResultUnreachableAdvances)->Arg(2)->Arg(3);
BENCHMARK(BM_FallbackProbeResultReachableSwitches)->Arg(2)->Arg(3);
BENCHMARK(BM_FallbackProbeDue)->Arg(2)->Arg(3);
BENCHMARK(BM_FallbackUserSelected)->Arg(2)->Arg(3);
BENCHMARK(BM_FallbackConfiguredChanged)->Arg(2)->Arg(3);
BENCHMARK(BM_FallbackRetryRequested)->Arg(2)->Arg(3);
BENCHMARK(BM_FallbackWorkedSequence);
