// The player model's launch on the fixture's dependencies: from the start of the construction
// until ready (the constructor has returned and one pass of the event loop has run the started
// tasks to their first suspension). Target: at most 50 ms to ready, for an empty store and for a
// returning user (window preferences, a stored equalizer, a saved queue of 1,000 tracks, a last
// skin, a verified server whose fake answers at once). The fixture's own build is timed apart
// ("fixtureMs"); the off-thread last-skin load is not part of ready and is reported as
// "skinLoadMs".
#include "TavlenTestSupport/PlayerModelFixture.h"

#include "AudioCore/EQ/EQState.h"
#include "LocalPlayback/QueueStore.h"
#include "SkinKitTestSupport/SkinFactory.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <chrono>

using TavlenTestSupport::PlayerModelFixture;

namespace {

using LaunchBenchClock = std::chrono::steady_clock;

double launchMillisSince(LaunchBenchClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(LaunchBenchClock::now() - start).count();
}

QByteArray launchBenchQueue(const QString& folder, int count)
{
    LocalPlayback::QueueSnapshot snapshot;
    for (int index = 0; index < count; ++index) {
        AudioCore::Track track;
        track.id = QUuid::createUuid();
        track.title = QStringLiteral("Track %1").arg(index);
        track.artist = QStringLiteral("Artist");
        track.duration = 180;
        track.source = AudioCore::Track::Source::file(folder + QStringLiteral("/t%1.mp3").arg(index));
        snapshot.items.append({track, std::nullopt});
    }
    snapshot.currentIndex = 0;
    return LocalPlayback::QueueStore::encode(snapshot);
}

void BM_Launch(benchmark::State& state, bool returningUser)
{
    QTemporaryDir folder;
    QVariantMap stored;
    PlayerModelFixture::LaunchSetup setup;
    setup.deferModel = true;
    if (returningUser) {
        const QString skin = SkinKitTestSupport::SkinFactory().writeWsz(folder.path(), QStringLiteral("last.wsz"));
        stored = {{QStringLiteral("doubleSize"), true},
                  {QStringLiteral("alwaysOnTop"), true},
                  {QStringLiteral("eqWindowOpen"), true},
                  {QStringLiteral("playlistWindowOpen"), true},
                  {QStringLiteral("timeMode"), QStringLiteral("remaining")},
                  {QStringLiteral("equalizer"),
                   QJsonDocument(AudioCore::EQState(true, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}).toJson())
                       .toJson(QJsonDocument::Compact)},
                  {QStringLiteral("lastSkinPath"), skin}};
        setup.savedQueue = launchBenchQueue(folder.path(), 1000);
        setup.verifiedServer = true;
    }
    double fixtureMillis = 0;
    double skinMillis = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto fixtureStart = LaunchBenchClock::now();
        auto f = std::make_unique<PlayerModelFixture>(stored, setup);
        fixtureMillis += launchMillisSince(fixtureStart);
        state.ResumeTiming();

        const auto launchStart = LaunchBenchClock::now();
        f->buildModel();
        TestSupport::runPending();

        state.PauseTiming();
        if (returningUser) {
            PlayerModelFixture::waitUntil([&] { return f->model->skin().has_value(); });
            skinMillis += launchMillisSince(launchStart);
        }
        f.reset();
        QThreadPool::globalInstance()->waitForDone();
        TestSupport::runPending();
        state.ResumeTiming();
    }
    const double iterations = double(state.iterations());
    state.counters["fixtureMs"] = fixtureMillis / iterations;
    if (returningUser)
        state.counters["skinLoadMs"] = skinMillis / iterations;
}

} // namespace

BENCHMARK_CAPTURE(BM_Launch, emptyStore, false)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_Launch, returningUser, true)->Unit(benchmark::kMillisecond)->Iterations(20);
