/*
 * Builds the test rig around a real Player. Its fakes are a resolver that answers with each
 * track's own file path and can be told to hold back or fail, and a device provider whose change
 * stream the test drives. The player gets a factory that creates a ManualRenderOutput on the rig's
 * clock and keeps a raw pointer to the newest one, plus an observer that records every event in
 * order. Tests write WAV files into the temporary folder, enqueue them, play, then call settle and
 * pump to drive the worker pool, the event loop and pending tasks. The destructor releases held
 * answers only after the player is gone.
 */
#include "PlayerRig.h"

#include "AudioCore/Import/AudioFile.h"
#include "AudioCore/AudioGraph.h"
#include "AudioCore/Engine/PlayerNode.h"
#include "AudioCore/Output/ManualRenderOutput.h"
#include "Support/UserFacingError.h"
#include "TestSupport/RunTask.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThreadPool>

namespace PlayerTesting {

using AudioCoreTestSupport::TestAudioFormat;

// A source-wide error is thrown before any per-track error is looked up.
void FakeTrackResolver::throwIfFailing(const Track& track) const
{
    if (sourceError)
        std::rethrow_exception(sourceError);
    if (const auto found = trackErrors.find(track.id); found != trackErrors.end())
        std::rethrow_exception(*found);
}

QCoro::Task<QString> FakeTrackResolver::localURL(Track track)
{
    // Counted before any hold, so a call still waiting is already included in localURLCount.
    ++localURLCount;
    if (holdLocalURLs) {
        Support::Completion<void> held;
        heldLocalURLs.append(held);
        co_await held.wait();
    }
    throwIfFailing(track);
    co_return track.source.filePath;
}

QCoro::Task<ResolvedAudio> FakeTrackResolver::resolve(Track track)
{
    ++resolveCount;
    // The held completion is appended for the test to resolve. Until then the coroutine waits, and
    // only after release does the failure check run.
    if (holdResolves) {
        Support::Completion<void> held;
        heldResolves.append(held);
        co_await held.wait();
    }
    throwIfFailing(track);
    // When a progressive source is set, every track gets that same source instead of its file.
    if (progressive)
        co_return ResolvedAudio::progressive(progressive);
    co_return ResolvedAudio::file(track.source.filePath);
}

Support::Channel<quint32> FakeOutputDevices::defaultOutputDeviceChanges()
{
    // Each call replaces the stored sender, so only the newest stream receives the changes the
    // test sends. The buffer keeps only the latest unread id.
    auto [channel, sender] = Support::Channel<quint32>::make(Support::ChannelBuffering::newest(1));
    changes = sender;
    ++changeStreamsTaken;
    return std::move(channel);
}

std::optional<OutputDeviceDescription> FakeOutputDevices::describe(quint32 device)
{
    // Ids the test never added describe as nullopt.
    if (const auto found = descriptions.find(device); found != descriptions.end())
        return *found;
    return std::nullopt;
}

PlayerRig::PlayerRig(double outputRate)
{
    player = std::make_unique<Player>(
        resolver, devices,
        [this, outputRate] {
            // The Player owns what this returns. output is only a non-owning pointer to the newest
            // one, and outputsMade counts how many the player asked for.
            auto made = std::make_unique<ManualRenderOutput>(clock, outputRate);
            output = made.get();
            ++outputsMade;
            return made;
        },
        &clock);
    player->addEventObserver([this](const PlayerEvent& event) { events.append(event); });
}

PlayerRig::~PlayerRig()
{
    // The player goes first, so loads released below find it gone. Settling afterwards lets those
    // coroutines end before the members, the resolver and the temporary folder, are destroyed.
    player.reset();
    // Answers still held back let their loads end (they find the player gone).
    for (const auto& held : resolver->heldResolves)
        held.resolve();
    for (const auto& held : resolver->heldLocalURLs)
        held.resolve();
    settle();
}

Track PlayerRig::fileTrack(const QString& fileName, const QByteArray& bytes)
{
    Track track;
    // A fresh id on every call, so two tracks written under one name still differ. A title from
    // "a.flac" is "a".
    track.id = QUuid::createUuid();
    track.title = QFileInfo(fileName).completeBaseName();
    track.source = Track::Source::file(AudioCoreTestSupport::writeFile(dir.path(), fileName, bytes));
    return track;
}

Track PlayerRig::wav(const QString& name, qint64 frames, double sampleRate)
{
    TestAudioFormat format;
    // The rate is truncated to an int for the file header.
    format.sampleRate = int(sampleRate);
    format.frames = frames;
    return fileTrack(name + ".wav", AudioCoreTestSupport::wavBytes(format));
}

Track PlayerRig::missing(const QString& name)
{
    Track track;
    track.id = QUuid::createUuid();
    track.title = name;
    // The path lies inside the folder but no file is ever written there.
    track.source = Track::Source::file(dir.filePath(name + "-missing.wav"));
    return track;
}

void PlayerRig::settle()
{
    // Each round lets one hop to a worker finish and the main-thread turns queued behind it run;
    // a load and the preload it starts take a few rounds each, chains of skips more.
    for (int round = 0; round < 40; ++round) {
        // Always runs all 40 rounds with no early exit, so work needing more rounds is left
        // pending.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        TestSupport::runPending();
    }
}

void PlayerRig::pump(qint64 frames)
{
    // Needs an output: output stays null until the player has made one.
    output->pump(frames);
    settle();
}

AudioGraph& PlayerRig::graph() const
{
    return *player->graph();
}

bool PlayerRig::nodeIsPlaying() const
{
    // False when the player has no graph, instead of dereferencing it as graph() does.
    return player->graph() && player->graph()->playerNode->isPlaying();
}

std::vector<float> PlayerRig::capturedLeft() const
{
    // Empty when no output has been made yet.
    return output ? output->capturedLeft() : std::vector<float>();
}

QList<PlayerEvent> PlayerRig::takeEvents()
{
    return std::exchange(events, {});
}

float counterSample(qint64 frame)
{
    // Wraps every 32768 frames: frame 16384 gives 0.5, and frame 32768 gives 0 again.
    return float(frame % 32768) / 32768.0f;
}

} // namespace PlayerTesting

namespace PlayerTesting {

QString openFailure(const Track& track)
{
    // Only UserFacingError is caught; any other exception propagates to the test.
    try {
        AudioFile::open(track.source.filePath);
    } catch (const Support::UserFacingError& error) {
        return error.description();
    }
    return {};
}

::testing::AssertionResult holdsCounter(const std::vector<float>& captured, qint64 offset, qint64 frames,
                                        qint64 from)
{
    // Checks the length first: offset 700 with 900 frames needs at least 1600 captured samples.
    if (offset + frames > qint64(captured.size()))
        return ::testing::AssertionFailure() << "only " << captured.size() << " frames captured, wanted "
                                             << offset + frames;
    for (qint64 k = 0; k < frames; ++k) {
        // Exact float comparison: the file's 16-bit samples must come out unchanged to pass.
        if (captured[size_t(offset + k)] != counterSample(from + k))
            return ::testing::AssertionFailure()
                << "frame " << offset + k << " is " << captured[size_t(offset + k)] << ", expected "
                << counterSample(from + k) << " (counter frame " << from + k << ")";
    }
    return ::testing::AssertionSuccess();
}

} // namespace PlayerTesting

namespace AudioCore {

void PrintTo(const PlayerEvent& event, std::ostream* out)
{
    // Both tables are indexed by the enum's integer value, so their order must match the enum
    // declarations. Stream kinds print only their name.
    static const char* const kinds[] = {"trackChanged", "stateChanged", "seeked", "failed",
                                        "streamStarted", "streamEnded", "streamPreempted"};
    static const char* const states[] = {"stopped", "loading", "playing", "paused"};
    *out << kinds[int(event.kind)];
    switch (event.kind) {
    case PlayerEvent::Kind::trackChanged:
        *out << "(" << (event.track ? event.track->title.toStdString() : "none") << ")";
        break;
    case PlayerEvent::Kind::stateChanged:
        *out << "(" << states[int(event.state)] << ")";
        break;
    case PlayerEvent::Kind::seeked:
        *out << "(" << event.seconds << ")";
        break;
    case PlayerEvent::Kind::failed:
        *out << "(" << (event.failure.track ? event.failure.track->title.toStdString() : "none") << ", "
             << event.failure.message.toStdString() << ", " << event.failure.consecutiveFailures << ", "
             << (event.failure.skipped ? "skipped" : "not skipped") << ")";
        break;
    default:
        break;
    }
}

} // namespace AudioCore
