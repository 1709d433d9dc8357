// Editing large queues (1k to 128k rows, 100k among them): every edit is meant to be linear in
// the number of rows (an O(N) fit); sorting is reported for information (O(N log N)).
#include "AudioCore/Player/PlayQueue.h"

#include <QRandomGenerator>
#include <benchmark/benchmark.h>

#include <numeric>

using namespace AudioCore;

namespace {

// Track titles come from seed 1, so each run builds the same queue. Each row has a fresh id and
// its own file path. Row rows / 3 is selected, for example 341 of 1024.
PlayQueue queueOf(qsizetype rows)
{
    QList<Track> tracks;
    tracks.reserve(rows);
    QRandomGenerator random(1);
    for (qsizetype i = 0; i < rows; ++i) {
        Track track;
        track.id = QUuid::createUuid();
        track.title = QStringLiteral("Track %1").arg(random.bounded(1'000'000));
        track.source = Track::Source::file(QStringLiteral("/music/%1.flac").arg(i));
        tracks.append(track);
    }
    PlayQueue queue(tracks);
    queue.select(int(rows / 3));
    return queue;
}

void sizes(benchmark::internal::Benchmark* benchmark)
{
    // Sizes double from 1024 to 131,072, eight sizes, plus 100,000. The complexity fit runs over
    // all of these sizes.
    benchmark->RangeMultiplier(2)->Range(1 << 10, 1 << 17)->Arg(100'000)->Unit(benchmark::kMicrosecond);
}

void BM_SetShuffleOn(benchmark::State& state)
{
    PlayQueue queue = queueOf(state.range(0));
    for (auto _ : state) {
        // Only switching shuffle on is timed. Switching it off again is paused, so every iteration
        // starts from an unshuffled queue.
        queue.setShuffle(true);
        state.PauseTiming();
        queue.setShuffle(false);
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SetShuffleOn)->Apply(sizes)->Complexity(benchmark::oN);

void BM_SelectShuffled(benchmark::State& state)
{
    PlayQueue queue = queueOf(state.range(0));
    queue.setShuffle(true);
    int row = 0;
    for (auto _ : state)
        queue.select(row = (row + 7919) % int(state.range(0)));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SelectShuffled)->Apply(sizes)->Complexity(benchmark::oN);

void BM_MoveScattered(benchmark::State& state)
{
    PlayQueue queue = queueOf(state.range(0));
    queue.setShuffle(true);
    QSet<int> rows;
    // Every tenth row from 10 up to, but not including, rows − 10. With 1024 rows that is 10 to
    // 1010, 101 rows.
    for (int row = 10; row < state.range(0) - 10; row += 10)
        rows.insert(row);
    int offset = 3;
    for (auto _ : state) {
        queue.move(rows, offset);
        // The offset alternates between +3 and −3 from one iteration to the next.
        offset = -offset;
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MoveScattered)->Apply(sizes)->Complexity(benchmark::oN);

void BM_MoveBlock(benchmark::State& state)
{
    const int rows = int(state.range(0));
    PlayQueue queue = queueOf(rows);
    QSet<int> block;
    // The block covers rows rows/4 to rows/2 − 1 and moves by rows/8. With 1024 rows that is rows
    // 256 to 511, moved by 128, then by −128.
    for (int row = rows / 4; row < rows / 2; ++row)
        block.insert(row);
    int offset = rows / 8;
    for (auto _ : state) {
        queue.move(block, offset);
        offset = -offset;
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MoveBlock)->Apply(sizes)->Complexity(benchmark::oN);

void BM_Reverse(benchmark::State& state)
{
    PlayQueue queue = queueOf(state.range(0));
    queue.setShuffle(true);
    for (auto _ : state)
        queue.reverse();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Reverse)->Apply(sizes)->Complexity(benchmark::oN);

void BM_Reorder(benchmark::State& state)
{
    PlayQueue queue = queueOf(state.range(0));
    QList<int> order(state.range(0));
    std::iota(order.begin(), order.end(), 0);
    QRandomGenerator random(2);
    // A Fisher–Yates shuffle with seed 2 gives one fixed permutation, and every iteration passes
    // that same order.
    for (qsizetype i = order.size() - 1; i > 0; --i)
        std::swap(order[i], order[random.bounded(int(i) + 1)]);
    for (auto _ : state)
        queue.reorder(order);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Reorder)->Apply(sizes)->Complexity(benchmark::oN);

void BM_RemoveHalf(benchmark::State& state)
{
    const PlayQueue full = [&] {
        PlayQueue queue = queueOf(state.range(0));
        queue.setShuffle(true);
        return queue;
    }();
    QSet<int> half;
    for (int row = 0; row < state.range(0); row += 2)
        half.insert(row);
    for (auto _ : state) {
        state.PauseTiming();
        // The copy is paused, so each timed remove starts from the full shuffled queue and takes
        // out the even rows, half of them.
        PlayQueue queue = full;
        state.ResumeTiming();
        queue.remove(half);
        benchmark::DoNotOptimize(queue);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RemoveHalf)->Apply(sizes)->Complexity(benchmark::oN);

void BM_Sort(benchmark::State& state)
{
    const PlayQueue unsorted = queueOf(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        PlayQueue queue = unsorted;
        state.ResumeTiming();
        // Sorts by title. The titles hold random numbers, so every copy starts unsorted.
        queue.sort([](const Track& track) { return track.title; });
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Sort)->Apply(sizes)->Complexity(benchmark::oNLogN);

} // namespace


