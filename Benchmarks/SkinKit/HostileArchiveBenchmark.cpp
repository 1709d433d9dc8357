// The engine's work on hostile archives (SkinKitTestSupport::HostileArchives, full scale): opening
// and parsing each the way skintool does (every member the parser reads, cursors too) and the way
// the thumbnailer does (no cursors). Each must finish within 1 s and 200 MB resident; the counter
// peak_mb is the process's peak resident size so far (it only grows, so run one case per process
// for a per-case figure, or use hostile-archives.sh, which runs the two programs themselves).
//
// `BenchSkinKit --write-hostile-archives FOLDER` writes the archives, for hostile-archives.sh.
#include "BenchCommand.h"
#include "SkinKit/Archive/SkinArchive.h"
#include "SkinKit/Skin.h"
#include "SkinKit/SkinError.h"
#include "SkinKit/SkinParser.h"
#include "SkinKitTestSupport/HostileArchives.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace SkinKit;
namespace HostileArchives = SkinKitTestSupport::HostileArchives;

namespace {

const QList<HostileArchives::Case>& cases()
{
    static const QList<HostileArchives::Case> all = HostileArchives::all(HostileArchives::Scale::full);
    return all;
}

bool writeAll(const QString& folder)
{
    QDir().mkpath(folder);
    for (const HostileArchives::Case& hostile : cases()) {
        QFile file(folder + QLatin1Char('/') + hostile.name + QStringLiteral(".wsz"));
        if (!file.open(QIODevice::WriteOnly) || file.write(hostile.bytes) != hostile.bytes.size())
            return false;
    }
    return true;
}

QString archivePath(int index)
{
    static QTemporaryDir folder;
    static const bool written = writeAll(folder.path());
    return written ? folder.filePath(cases()[index].name + QStringLiteral(".wsz")) : QString();
}

double peakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The sheets a parse kept, or -1 when the archive was refused.
qsizetype parseAsSkintool(const QString& path)
{
    try {
        return SkinParser::parse(path, SkinArchive::Limits::defaults()).sheets().size();
    } catch (const SkinError&) {
        return -1;
    }
}

qsizetype parseAsThumbnail(const QString& path)
{
    try {
        SkinArchive archive(
            path, SkinParser::onlyMembersRead(SkinArchive::Limits::defaults(), SkinParser::Cursors::skip));
        return SkinParser::parse(std::move(archive), SkinParser::Cursors::skip).sheets().size();
    } catch (const SkinError&) {
        return -1;
    }
}

void run(benchmark::State& state, qsizetype (*parse)(const QString&))
{
    const int index = int(state.range(0));
    const QString path = archivePath(index);
    if (path.isEmpty()) {
        state.SkipWithError("cannot write the hostile archives");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(parse(path));
    state.SetLabel(cases()[index].name.toStdString());
    state.counters["archive_kb"] = double(cases()[index].bytes.size()) / 1024.0;
    state.counters["peak_mb"] = peakResidentMegabytes();
}

void BM_HostileArchiveSkintool(benchmark::State& state)
{
    run(state, parseAsSkintool);
}
BENCHMARK(BM_HostileArchiveSkintool)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HostileArchiveThumbnail(benchmark::State& state)
{
    run(state, parseAsThumbnail);
}
BENCHMARK(BM_HostileArchiveThumbnail)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(3);

const BenchCommand writeHostileArchives("--write-hostile-archives",
                                        [](const QString& folder) { return writeAll(folder) ? 0 : 1; });

} // namespace
