/*
 * Gives the indexer a loader function that shares a State with the test object through a
 * shared_ptr. Each call first counts itself, raises inFlight and peak, and runs onCall when a test
 * is waiting. It then blocks while holding is on. Afterwards it picks its answer by the longest
 * matching suffix and acts on it outside the lock. The answer is a configured track whose source
 * is set to the asked path, a thrown PlainError, or plainTrack when no suffix matches.
 */
#include "FolderBackendKitTestSupport/FakeTrackLoader.h"

#include "AudioCore/PathParts.h"
#include "Support/UserFacingError.h"

#include <QEventLoop>
#include <QMutexLocker>
#include <QTimer>

#include <chrono>
#include <functional>
#include <variant>

namespace FolderBackendKitTestSupport {

struct FakeTrackLoader::State {
    mutable QMutex mutex;
    QWaitCondition released;
    bool holding = false;
    // Each suffix maps either to a loaded track with its number texts or to an error description.
    // callsByPath, by contrast, is keyed by the full asked path.
    QHash<QString, std::variant<AudioCore::LocalTrackLoader::LoadedTrack, QString>> answers;
    QHash<QString, int> callsByPath;
    int calls = 0;
    int inFlight = 0;
    int peak = 0;
    std::function<void()> onCall; // set while a test waits; called under the mutex
};

FakeTrackLoader::FakeTrackLoader() : state_(std::make_shared<State>()) {}

void FakeTrackLoader::setTrack(const QString& suffix, const AudioCore::Track& track,
                               std::optional<QString> trackNumber, std::optional<QString> discNumber)
{
    const QMutexLocker lock(&state_->mutex);
    // insert replaces any earlier answer for the same suffix, whether track or error.
    state_->answers.insert(suffix, AudioCore::LocalTrackLoader::LoadedTrack{track, trackNumber, discNumber});
}

void FakeTrackLoader::setError(const QString& suffix, const QString& description)
{
    const QMutexLocker lock(&state_->mutex);
    state_->answers.insert(suffix, description);
}

void FakeTrackLoader::hold()
{
    const QMutexLocker lock(&state_->mutex);
    state_->holding = true;
}

void FakeTrackLoader::release()
{
    const QMutexLocker lock(&state_->mutex);
    state_->holding = false;
    // wakeAll lets every held call continue at once, not just one.
    state_->released.wakeAll();
}

// Returns at once if enough calls are already in flight. Otherwise it installs onCall, which pool
// threads run under the mutex, and runs this thread's loop until that callback posts a quit or the
// one-minute watchdog fires. The final check decides the result, not which of the two ended the
// loop.
bool FakeTrackLoader::waitUntilInFlight(int count)
{
    QEventLoop loop;
    {
        const QMutexLocker lock(&state_->mutex);
        if (state_->inFlight >= count)
            return true;
        state_->onCall = [this, count, &loop] {
            if (state_->inFlight >= count)
                QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        };
    }
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &loop, &QEventLoop::quit);
    watchdog.start(std::chrono::minutes(1));
    loop.exec();
    const QMutexLocker lock(&state_->mutex);
    // onCall is cleared under the mutex before `loop` goes out of scope, so no later call can
    // reach the captured reference.
    state_->onCall = nullptr;
    return state_->inFlight >= count;
}

int FakeTrackLoader::calls() const
{
    const QMutexLocker lock(&state_->mutex);
    return state_->calls;
}

int FakeTrackLoader::calls(const QString& suffix) const
{
    const QMutexLocker lock(&state_->mutex);
    int total = 0;
    // Sums the counts of every distinct path that ends with "/" + suffix.
    for (auto it = state_->callsByPath.cbegin(); it != state_->callsByPath.cend(); ++it) {
        if (it.key().endsWith(u'/' + suffix))
            total += it.value();
    }
    return total;
}

int FakeTrackLoader::peakInFlight() const
{
    const QMutexLocker lock(&state_->mutex);
    return state_->peak;
}

int FakeTrackLoader::inFlight() const
{
    const QMutexLocker lock(&state_->mutex);
    return state_->inFlight;
}

// Each call gets a fresh random id, so two plain tracks for the same path are never equal.
AudioCore::Track FakeTrackLoader::plainTrack(const QString& path)
{
    AudioCore::Track track;
    track.id = QUuid::createUuid();
    track.title = AudioCore::PathParts::stem(path);
    track.duration = 1;
    track.sampleRate = 44100;
    track.channels = 2;
    track.source = AudioCore::Track::Source::file(path);
    return track;
}

FolderBackendKit::FolderIndexer::Loader FakeTrackLoader::loader() const
{
    return [state = state_](const QString& path) -> AudioCore::LocalTrackLoader::LoadedTrack {
        QMutexLocker lock(&state->mutex);
        ++state->calls;
        ++state->callsByPath[path];
        // inFlight includes calls that are blocked on hold. It drops only once the hold ends,
        // before the answer is chosen.
        ++state->inFlight;
        state->peak = std::max(state->peak, state->inFlight);
        if (state->onCall)
            state->onCall();
        while (state->holding)
            state->released.wait(&state->mutex);
        --state->inFlight;
        // The longest matching suffix decides.
        qsizetype best = -1;
        std::optional<std::variant<AudioCore::LocalTrackLoader::LoadedTrack, QString>> answer;
        for (auto it = state->answers.cbegin(); it != state->answers.cend(); ++it) {
            // Example: with answers for "b.flac" and "Album/b.flac", the path "/m/Album/b.flac"
            // takes "Album/b.flac" (12 characters) over "b.flac" (6 characters).
            if (path.endsWith(u'/' + it.key()) && it.key().size() > best) {
                best = it.key().size();
                answer = it.value();
            }
        }
        // The mutex is released before the track is built or the error thrown, so other calls can
        // proceed meanwhile.
        lock.unlock();
        if (!answer)
            return {plainTrack(path), std::nullopt, std::nullopt};
        if (const QString* error = std::get_if<QString>(&*answer))
            throw Support::PlainError(*error);
        AudioCore::LocalTrackLoader::LoadedTrack loaded = std::get<0>(*answer);
        // The stored track's source is replaced with the asked path, so one setTrack can answer
        // for many files.
        loaded.track.source = AudioCore::Track::Source::file(path);
        return loaded;
    };
}

} // namespace FolderBackendKitTestSupport
