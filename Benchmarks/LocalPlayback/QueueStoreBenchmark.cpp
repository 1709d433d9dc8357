// Saving and loading the queue file of a 10,000-track queue (paths of about 80 characters, every
// field and a library identity on each entry). Target: at most 30 ms for a save (encode, folder
// check and atomic write) and for a load (read, decode and the loaded queue). The encode alone
// is reported too, so a slow disk sync shows up on its own.
#include "LocalPlayback/QueueStore.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace LocalPlayback;

namespace {

QueueSnapshot bigQueue()
{
    QueueSnapshot snapshot;
    snapshot.items.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
        AudioCore::Track track;
        track.id = QUuid::createUuid();
        track.title = QStringLiteral("Track number %1 of the long queue").arg(i);
        track.artist = QStringLiteral("The Benchmark Orchestra");
        track.album = QStringLiteral("Album %1").arg(i / 12);
        track.duration = 180.25 + i % 97;
        track.bitrate = 320;
        track.sampleRate = 44100;
        track.channels = 2;
        track.source = AudioCore::Track::Source::file(
            QStringLiteral("/home/listener/Music/The Benchmark Orchestra/Album %1/%2 Track.flac")
                .arg(i / 12, 4, 10, QLatin1Char('0'))
                .arg(i, 5, 10, QLatin1Char('0')));
        snapshot.items.append(LocalQueueItem{
            std::move(track),
            MusicBackendKit::MediaID(MusicBackendKit::MediaKind::track, QString::number(i))});
    }
    snapshot.currentIndex = 5000;
    snapshot.repeatMode = AudioCore::RepeatMode::all;
    return snapshot;
}

void BM_QueueEncode(benchmark::State& state)
{
    const QueueSnapshot snapshot = bigQueue();
    for (auto _ : state)
        benchmark::DoNotOptimize(QueueStore::encode(snapshot));
    state.SetLabel("10,000 tracks");
}
BENCHMARK(BM_QueueEncode)->Unit(benchmark::kMillisecond);

void BM_QueueSave(benchmark::State& state)
{
    const QueueSnapshot snapshot = bigQueue();
    QTemporaryDir folder;
    const QueueStore store(folder.filePath(QStringLiteral("co.quorbel.tavlen/queue.json")));
    for (auto _ : state)
        store.save(snapshot);
    state.SetLabel("10,000 tracks, target 30 ms");
}
BENCHMARK(BM_QueueSave)->Unit(benchmark::kMillisecond);

void BM_QueueLoad(benchmark::State& state)
{
    QTemporaryDir folder;
    const QueueStore store(folder.filePath(QStringLiteral("queue.json")));
    store.save(bigQueue());
    for (auto _ : state) {
        auto loaded = store.loadQueue();
        if (!loaded || loaded->snapshot.items.size() != 10000)
            state.SkipWithError("the queue did not load");
        benchmark::DoNotOptimize(loaded);
    }
    state.SetLabel("10,000 tracks, target 30 ms");
}
BENCHMARK(BM_QueueLoad)->Unit(benchmark::kMillisecond);

} // namespace
