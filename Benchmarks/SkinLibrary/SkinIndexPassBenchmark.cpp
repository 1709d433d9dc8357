// Index passes end to end, as the skin library controller runs them.
//   BM_IndexPassNew: 2,000 distinct SkinFactory skins (deflated; every classic sheet as BMP,
//     region.txt, viscolor.txt, pledit.txt and a readme.txt that makes each distinct), written
//     once, untimed; every iteration indexes them into a fresh index with the real SkinIngester
//     (listing, digests, parse, writes, prune, backfill, meta, checkpoint). Batch 64, interval
//     0.25 s. Target: >= 300 skins/s at concurrency 1 (one core); also run at cores - 1.
//   BM_IndexPassUnchanged: 10,000 small files of distinct content, indexed once in set-up; every
//     iteration is a pass over the unchanged folder, which opens none of them. Target: <= 300 ms.
#include "SkinLibrary/SkinIndexStore.h"
#include "SkinLibrary/SkinIndexer.h"
#include "SkinLibrary/SkinIngester.h"
#include "SkinKitTestSupport/SkinFactory.h"

#include "TestSupport/RunTask.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;
using SkinKitTestSupport::SkinFactory;
using SkinLibrary::SkinIndexer;
using SkinLibrary::SkinIndexStore;
using SkinLibrary::SkinIngester;

namespace {

constexpr int passBenchNewSkins = 2000;
constexpr int passBenchUnchangedFiles = 10000;

struct PassBenchFolder {
    QTemporaryDir root;
    QString skins() const { return root.filePath("skins"); }
};

const PassBenchFolder& passBenchSkinFactoryFolder()
{
    // Removed as the process exits.
    static const std::unique_ptr<PassBenchFolder> folder = [] {
        auto made = std::make_unique<PassBenchFolder>();
        QDir().mkpath(made->skins());
        SkinFactory base;
        base.member("viscolor.txt", SkinFactory::visColorText(24))
            .member("pledit.txt", SkinFactory::cleanPlEditText())
            .member("region.txt", "[Normal]\r\nNumPoints=4\r\nPointList=0,0,275,0,275,116,0,116\r\n");
        for (int i = 0; i < passBenchNewSkins; ++i) {
            SkinFactory skin = base;
            skin.member("readme.txt", QStringLiteral("Benchmark skin %1 by nobody.\r\n").arg(i).toUtf8().repeated(8));
            skin.writeWsz(made->skins(), QStringLiteral("skin%1.wsz").arg(i, 4, 10, QLatin1Char('0')));
        }
        return made;
    }();
    return *folder;
}

std::shared_ptr<SkinIndexer> passBenchIndexer(const QString& folder, std::shared_ptr<SkinIndexStore> store,
                                              qint64 concurrency)
{
    return std::make_shared<SkinIndexer>(folder, std::move(store), std::make_shared<SkinIngester>(),
                                         SkinIngester::parserVersion, concurrency, 64, 250ms);
}

void BM_IndexPassNew(benchmark::State& state)
{
    const PassBenchFolder& folder = passBenchSkinFactoryFolder();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir indexFolder;
        auto store = std::make_shared<SkinIndexStore>(indexFolder.filePath("index.sqlite"));
        auto indexer = passBenchIndexer(folder.skins(), store, state.range(0));
        state.ResumeTiming();
        auto running = indexer->run(false);
        const auto summary = TestSupport::runTask(std::move(running));
        if (summary.added != passBenchNewSkins)
            state.SkipWithError("not every skin was added");
        state.PauseTiming();
        indexer.reset();
        store.reset();
        state.ResumeTiming();
    }
    state.counters["skins_per_s"] =
        benchmark::Counter(passBenchNewSkins, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_IndexPassNew)
    ->Arg(1)
    ->Arg(std::max(1, QThread::idealThreadCount() - 1))
    ->ArgName("concurrency")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

struct PassBenchIndexed {
    QTemporaryDir root;
    std::shared_ptr<SkinIndexStore> store;
    QString skins() const { return root.filePath("skins"); }
};

PassBenchIndexed& passBenchUnchanged()
{
    static PassBenchIndexed* indexed = [] {
        auto* made = new PassBenchIndexed;
        QDir().mkpath(made->skins());
        for (int i = 0; i < passBenchUnchangedFiles; ++i) {
            const QString sub = QStringLiteral("%1/").arg(i / 500);
            QDir().mkpath(made->skins() + u'/' + sub);
            QFile file(made->skins() + u'/' + sub + QStringLiteral("skin%1.wsz").arg(i));
            if (file.open(QIODevice::WriteOnly))
                file.write(QStringLiteral("small file %1").arg(i).toUtf8());
        }
        made->store = std::make_shared<SkinIndexStore>(made->root.filePath("index.sqlite"));
        auto indexer = passBenchIndexer(made->skins(), made->store, std::max(1, QThread::idealThreadCount() - 1));
        auto running = indexer->run(false);
        TestSupport::runTask(std::move(running));
        return made;
    }();
    return *indexed;
}

void BM_IndexPassUnchanged(benchmark::State& state)
{
    PassBenchIndexed& indexed = passBenchUnchanged();
    auto indexer = passBenchIndexer(indexed.skins(), indexed.store, std::max(1, QThread::idealThreadCount() - 1));
    for (auto _ : state) {
        auto running = indexer->run(false);
        const auto summary = TestSupport::runTask(std::move(running));
        if (summary.unchanged != passBenchUnchangedFiles)
            state.SkipWithError("files were read again");
    }
}
BENCHMARK(BM_IndexPassUnchanged)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

} // namespace
