// Query costs of the skin index as the library grid sees them: every call goes through
// SkinIndexStore::perform, so the hop to the store's thread and back is included. The index
// holds 100,000 synthetic skins (SyntheticLibrary), written through apply() in batches of 64
// once per run into a temporary folder, untimed.
// Targets: BM_FirstPage (no text, limit 200) <= 1 ms; BM_Search (a word of a few hundred
// matches, limit 200, ranked) <= 2 ms. The others are reported without a target.
#include "SkinLibrary/SkinIndexStore.h"
#include "SkinLibraryTestSupport/SyntheticLibrary.h"

#include "TestSupport/RunTask.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

using SkinLibrary::SkinIndexStore;
using SkinLibrary::SkinNeighborDirection;
using SkinLibrary::SkinQuery;
using SkinLibrary::SkinStatus;
using SkinLibraryTestSupport::SyntheticLibrary;

namespace {

// Besides sizing the index, this count is the modulus that keeps the MD5 lookups in range and,
// halved to 50,000, the id where BM_Neighbor starts walking.
constexpr qint64 benchSkinCount = 100000;
// With 100,000 outcomes this gives 1,563 apply calls: 1,562 full batches of 64 and a last one of
// 32, since mid() stops at the end of the list.
constexpr qsizetype benchBatchSize = 64;

// Every status, so a query built with it filters nothing by status; BM_FirstPage with argument 0
// and the search and count benchmarks use it, while the others use SkinQuery::loadable().
const QSet<SkinStatus> benchAllStatuses{SkinStatus::ok, SkinStatus::partial, SkinStatus::failed};

struct BenchIndex {
    QTemporaryDir folder;
    std::shared_ptr<SkinIndexStore> store;
};

// The index is built on the first call and then shared by every benchmark in the file; the raw
// pointer is never deleted, so the store stays open for the whole run.
BenchIndex& benchIndex()
{
    static BenchIndex* index = [] {
        auto* built = new BenchIndex;
        built->store = std::make_shared<SkinIndexStore>(built->folder.filePath("index.sqlite"));
        const auto outcomes = SyntheticLibrary::outcomes(benchSkinCount);
        for (qsizetype start = 0; start < outcomes.size(); start += benchBatchSize)
            built->store->apply(outcomes.mid(start, benchBatchSize));
        // Called once, after the last batch and before any benchmark starts timing.
        built->store->checkpoint();
        return built;
    }();
    return *index;
}

// Hands fn to the store through perform and blocks in runTask until its result is back, so each
// timed call includes the hop to the store's thread and the return; the return type is whatever fn
// yields.
template <typename Fn>
auto benchPerform(Fn fn)
{
    auto task = benchIndex().store->perform(std::move(fn));
    return TestSupport::runTask(std::move(task));
}

void benchMatching(benchmark::State& state, const SkinQuery& query)
{
    // Building the index here keeps its one-time cost out of the first timed iteration.
    benchIndex();
    qint64 rows = 0;
    for (auto _ : state) {
        // The query is captured by value, so each iteration copies it into the lambda and that
        // copy is part of the measured time.
        const auto page = benchPerform([query](SkinIndexStore& s) { return s.skinsMatching(query); });
        rows = page.size();
        benchmark::DoNotOptimize(rows);
    }
    // Reports the size of the last page only; every iteration runs the same query.
    state.counters["rows"] = static_cast<double>(rows);
}

void benchCount(benchmark::State& state, const SkinQuery& query)
{
    benchIndex();
    qint64 count = 0;
    for (auto _ : state) {
        count = benchPerform([query](SkinIndexStore& s) { return s.countMatching(query); });
        benchmark::DoNotOptimize(count);
    }
    state.counters["count"] = static_cast<double>(count);
}

void BM_FirstPage(benchmark::State& state)
{
    // Argument 0 selects every status and argument 1 only the loadable ones.
    const QSet<SkinStatus> statuses = state.range(0) == 0 ? benchAllStatuses : SkinQuery::loadable();
    benchMatching(state, SkinQuery{QString(), statuses, 200, 0});
}
BENCHMARK(BM_FirstPage)->Arg(0)->Arg(1)->ArgNames({"loadableOnly"})->Unit(benchmark::kMicrosecond);

void BM_Search(benchmark::State& state)
{
    benchMatching(state, SkinQuery{SyntheticLibrary::fewHundredWord(), benchAllStatuses, 200, 0});
}
BENCHMARK(BM_Search)->Unit(benchmark::kMicrosecond);

void BM_SearchNearLimit(benchmark::State& state)
{
    benchMatching(state, SkinQuery{SyntheticLibrary::nearLimitWord(), benchAllStatuses, 200, 0});
}
BENCHMARK(BM_SearchNearLimit)->Unit(benchmark::kMicrosecond);

void BM_SearchBroad(benchmark::State& state)
{
    benchMatching(state, SkinQuery{SyntheticLibrary::broadWord(), benchAllStatuses, 200, 0});
}
BENCHMARK(BM_SearchBroad)->Unit(benchmark::kMicrosecond);

void BM_CountNearLimit(benchmark::State& state)
{
    benchCount(state, SkinQuery{SyntheticLibrary::nearLimitWord(), benchAllStatuses, 200, 0});
}
BENCHMARK(BM_CountNearLimit)->Unit(benchmark::kMicrosecond);

void BM_CountBroad(benchmark::State& state)
{
    benchCount(state, SkinQuery{SyntheticLibrary::broadWord(), benchAllStatuses, 200, 0});
}
BENCHMARK(BM_CountBroad)->Unit(benchmark::kMicrosecond);

void BM_DeepPage(benchmark::State& state)
{
    benchMatching(state, SkinQuery{QString(), SkinQuery::loadable(), 200, 10000});
}
BENCHMARK(BM_DeepPage)->Unit(benchmark::kMicrosecond);

void BM_Neighbor(benchmark::State& state)
{
    benchIndex();
    // Each iteration moves on from the previous result, so the timing covers a walk of successive
    // steps; if no next skin exists, id stays put and the same lookup repeats.
    qint64 id = benchSkinCount / 2;
    for (auto _ : state) {
        const auto next = benchPerform([id](SkinIndexStore& s) {
            return s.neighbor(id, SkinNeighborDirection::next, SkinQuery::loadable());
        });
        if (next)
            id = next->id;
    }
}
BENCHMARK(BM_Neighbor)->Unit(benchmark::kMicrosecond);

void BM_MuseumPageMD5s(benchmark::State& state)
{
    benchIndex();
    QStringList md5s;
    for (qint64 i = 0; i < 60; ++i)
        md5s.append(SyntheticLibrary::md5Of(i * 1531 % benchSkinCount));
    qint64 found = 0;
    for (auto _ : state) {
        found = benchPerform([md5s](SkinIndexStore& s) { return s.skinsWithMD5s(md5s); }).size();
        benchmark::DoNotOptimize(found);
    }
    // How many of the 60 MD5s the last call found.
    state.counters["found"] = static_cast<double>(found);
}
BENCHMARK(BM_MuseumPageMD5s)->Unit(benchmark::kMicrosecond);

void BM_Counts(benchmark::State& state)
{
    benchIndex();
    for (auto _ : state) {
        const auto counts = benchPerform([](SkinIndexStore& s) { return s.counts(); });
        benchmark::DoNotOptimize(counts.skins);
    }
}
BENCHMARK(BM_Counts)->Unit(benchmark::kMicrosecond);

} // namespace
