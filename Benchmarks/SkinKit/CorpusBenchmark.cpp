// A full corpus run over 500 synthetic classic skins with the live process and footprint hooks:
// listing with MD5s, one open + parse + render per skin, and two synced record writes per skin.
//
// Counters:
//   skins_per_s         end to end, listing and fsyncs included (fsync cost depends on the disk,
//                       so this one has no target);
//   engine_skins_per_s  500 ÷ the sum of parseMs + renderMs, in seconds. Target: ≥ 300 on one
//                       core for the open + parse + one render at scale 1 that processSkin does.
//
// Every skin differs in its readme, so de-duplication keeps all 500.
#include "SkinKit/Tooling/CorpusRecord.h"
#include "SkinKit/Tooling/CorpusRunner.h"
#include "SkinKitTestSupport/SkinFactory.h"
#include "SkinKitTestSupport/ZipBuilder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace SkinKit;
using SkinKitTestSupport::SkinFactory;
using SkinKitTestSupport::ZipBuilder;

namespace {

constexpr int corpusSize = 500;

// The corpus folder, written on first use: one complete skin's members, plus a readme that
// names the skin's number.
QString corpusFolder()
{
    static QTemporaryDir folder;
    static const bool written = [] {
        SkinFactory factory;
        factory.member("viscolor.txt", SkinFactory::visColorText(24))
            .member("pledit.txt", SkinFactory::cleanPlEditText());
        const QHash<QString, QByteArray> members = factory.members();
        QStringList names = members.keys();
        names.sort();
        for (int i = 0; i < corpusSize; ++i) {
            ZipBuilder zip;
            for (const QString& name : names)
                zip.add(name, members.value(name), ZipBuilder::Method::deflated);
            zip.add("readme.txt", "Synthetic skin " + QByteArray::number(i) + "\n");
            QFile file(QDir(folder.path()).filePath(QStringLiteral("skin-%1.wsz").arg(i, 3, 10, QLatin1Char('0'))));
            if (!file.open(QIODevice::WriteOnly) || file.write(zip.bytes()) < 0)
                return false;
        }
        return true;
    }();
    return written ? folder.path() : QString();
}

void BM_CorpusRun(benchmark::State& state)
{
    const QString corpus = corpusFolder();
    if (corpus.isEmpty()) {
        state.SkipWithError("cannot write the corpus");
        return;
    }
    double wallSeconds = 0;
    double engineSeconds = 0;
    qint64 processed = 0;
    for (auto _ : state) {
        QTemporaryDir out;
        CorpusRunner::Hooks hooks = CorpusRunner::Hooks::live();
        int abortStatus = 0;
        hooks.abort = [&abortStatus](int status) { abortStatus = status; };
        CorpusRunner runner(corpus, out.path(), CorpusRunner::Config(), hooks, [](const QString&) {});

        const auto start = std::chrono::steady_clock::now();
        const CorpusRunner::Totals totals = runner.run();
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        state.PauseTiming();
        if (totals.attempted != corpusSize || totals.aborted || abortStatus != 0) {
            state.SkipWithError("the run did not process every skin");
            return;
        }
        for (const CorpusRecord& record : CorpusRunner::readRecords(runner.resultsPath())) {
            if (record.event != QLatin1String("result"))
                continue;
            if (record.status != QStringLiteral("ok") && record.status != QStringLiteral("partial")) {
                state.SkipWithError("a synthetic skin did not parse");
                return;
            }
            engineSeconds += (record.parseMs.value_or(0) + record.renderMs.value_or(0)) / 1000;
        }
        processed += totals.attempted;
        state.ResumeTiming();
    }
    state.counters["skins_per_s"] = wallSeconds > 0 ? processed / wallSeconds : 0;
    state.counters["engine_skins_per_s"] = engineSeconds > 0 ? processed / engineSeconds : 0;
}
BENCHMARK(BM_CorpusRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
