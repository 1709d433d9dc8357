// Importing a folder of 2,000 tagged one-second FLAC files (20 subfolders of 100), end to end,
// against the floor of reading the same tags and properties with TagLib in a plain loop on one
// thread. The import adds the walk, the checks and the header open of every file, and reads
// with four threads; `ratio` (import time over floor time, both measured in this run) should
// stay at or below 1.3. The files are made once, outside all timing, and read once untimed so
// that both measurements see a warm page cache.
//
// BM_ImportLargePicture imports one five-second MP3 whose ID3v2 tag holds a 50 MB picture, far
// above the picture cap: `cpuSeconds` is the CPU time of the import, `peakGrowthMiB` how far it
// raised the process's peak resident size (run it alone, with --benchmark_filter, for that figure
// to mean anything); it should stay within a small multiple of the 16 MiB cap.
//
// `cpuRatio` is the same quotient of the CPU time of the whole process (every thread): the work
// the import does per file against the floor's, which a busy machine does not change. Where all
// cores are taken by other work the four reads gain nothing, and `ratio` approaches `cpuRatio`;
// on an idle machine it is about `cpuRatio` over the four read threads.
#include "AudioCore/Import/LocalImport.h"
#include "AudioCore/Import/LocalTrackLoader.h"
#include "AudioCoreTestSupport/AudioTestFiles.h"
#include "AudioCoreTestSupport/TestTags.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <taglib/fileref.h>

#include <sys/resource.h>

#include <chrono>
#include <ctime>
#include <stdexcept>

using namespace AudioCore;

namespace {

constexpr int folders = 20;
constexpr int filesPerFolder = 100;

struct Library {
    QTemporaryDir root;
    QStringList files;

    Library()
    {
        AudioCoreTestSupport::TestAudioFormat format;
        format.frames = format.sampleRate; // one second
        format.content = AudioCoreTestSupport::TestAudioFormat::Content::sine;
        const QByteArray flac = AudioCoreTestSupport::flacBytes(format);
        for (int f = 0; f < folders; ++f) {
            const QString folder = root.filePath(QStringLiteral("Album %1").arg(f));
            QDir().mkpath(folder);
            for (int i = 0; i < filesPerFolder; ++i) {
                const QString path = AudioCoreTestSupport::writeFile(folder, QStringLiteral("%1 Track.flac").arg(i + 1), flac);
                AudioCoreTestSupport::writeTags(path, {QStringLiteral("Title %1").arg(i), QStringLiteral("Artist %1").arg(f),
                                                       QStringLiteral("Album %1").arg(f), QString::number(i + 1), {}});
                files.append(path);
            }
        }
        readTags(); // warm the page cache
    }

    int readTags() const
    {
        int read = 0;
        for (const QString& path : files) {
            const TagLib::FileRef file(QFile::encodeName(path).constData(), true);
            if (file.isNull() || !file.tag() || !file.audioProperties())
                continue;
            benchmark::DoNotOptimize(file.tag()->title());
            benchmark::DoNotOptimize(file.tag()->artist());
            benchmark::DoNotOptimize(file.tag()->album());
            benchmark::DoNotOptimize(file.audioProperties()->lengthInMilliseconds());
            benchmark::DoNotOptimize(file.audioProperties()->bitrate());
            ++read;
        }
        return read;
    }
};

Library& library()
{
    static Library instance;
    return instance;
}

double floorSecondsPerRun = 0;
double floorCpuSecondsPerRun = 0;

double processCpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

QCoro::Task<void> importInto(QStringList paths, LocalImport& result, QEventLoop& loop)
{
    result = co_await LocalTrackLoader::load(std::move(paths));
    loop.quit();
}

LocalImport importFolder(const QString& root)
{
    LocalImport result;
    QEventLoop loop;
    auto task = importInto({root}, result, loop);
    loop.exec();
    return result;
}

void BM_TagLibFloor(benchmark::State& state)
{
    const Library& files = library();
    double seconds = 0;
    double cpuSeconds = 0;
    for (auto _ : state) {
        const double cpuStart = processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        if (files.readTags() != int(files.files.size()))
            state.SkipWithError("TagLib could not read every file");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpuSeconds += processCpuSeconds() - cpuStart;
    }
    floorSecondsPerRun = seconds / double(state.iterations());
    floorCpuSecondsPerRun = cpuSeconds / double(state.iterations());
    state.counters["files"] = double(files.files.size());
}

void BM_ImportFolder(benchmark::State& state)
{
    const Library& files = library();
    importFolder(files.root.path()); // untimed: first use builds the importer's shared tables
    double seconds = 0;
    double cpuSeconds = 0;
    for (auto _ : state) {
        const double cpuStart = processCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        const LocalImport result = importFolder(files.root.path());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpuSeconds += processCpuSeconds() - cpuStart;
        if (result.tracks.size() != files.files.size())
            state.SkipWithError("the import did not read every file");
    }
    const double importSecondsPerRun = seconds / double(state.iterations());
    if (floorSecondsPerRun > 0)
        state.counters["ratio"] = importSecondsPerRun / floorSecondsPerRun;
    if (floorCpuSecondsPerRun > 0)
        state.counters["cpuRatio"] = cpuSeconds / double(state.iterations()) / floorCpuSecondsPerRun;
}

double peakResidentMiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

void BM_ImportLargePicture(benchmark::State& state)
{
    QTemporaryDir root;
    const QString path = AudioCoreTestSupport::writeFile(root.path(), QStringLiteral("cover.mp3"),
                                                         AudioCoreTestSupport::mp3Bytes(192));
    AudioCoreTestSupport::TestTags tags{QStringLiteral("Title"), QStringLiteral("Artist"), {}, {}, {}};
    tags.picture = QByteArray(50 * 1000 * 1000, 'P');
    if (!AudioCoreTestSupport::writeTags(path, tags)) {
        state.SkipWithError("could not write the tag");
        return;
    }
    tags.picture.reset();
    const double peakBefore = peakResidentMiB();
    double cpuSeconds = 0;
    for (auto _ : state) {
        const double cpuStart = processCpuSeconds();
        const LocalImport result = importFolder(path);
        cpuSeconds += processCpuSeconds() - cpuStart;
        if (result.tracks.size() != 1 || result.tracks.first().title != QStringLiteral("Title"))
            state.SkipWithError("the import did not read the file");
    }
    state.counters["cpuSeconds"] = cpuSeconds / double(state.iterations());
    state.counters["peakGrowthMiB"] = peakResidentMiB() - peakBefore;
}

} // namespace

BENCHMARK(BM_ImportLargePicture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_TagLibFloor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ImportFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
