/*
 * Builds a real Player wired to the rig's fake resolver and devices, its manual clock and an
 * output made on demand, and drives it from the test thread. settle drains worker and main-thread
 * work, and pump renders and then settles. Tracks are written into the rig's temporary folder.
 * Teardown destroys the player before releasing held resolver answers, then settles so the
 * suspended loads can finish.
 */
#include "AudioCoreTestSupport/PlayerRig.h"

#include "AudioCore/AudioGraph.h"
#include "AudioCore/Engine/PlayerNode.h"
#include "AudioCore/Output/ManualRenderOutput.h"
#include "AudioCoreTestSupport/AudioTestFiles.h"
#include "TestSupport/RunTask.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThreadPool>

namespace AudioCoreTestSupport {

using AudioCore::Track;

namespace {

PlayerRig::OutputFactory manualOutput(double outputRate)
{
    // Keeps a raw pointer to each new output in rig.output, so it always names the latest one,
    // while ownership passes to the caller.
    return [outputRate](PlayerRig& rig) -> std::unique_ptr<AudioCore::OutputBackend> {
        auto made = std::make_unique<AudioCore::ManualRenderOutput>(rig.clock, outputRate);
        rig.output = made.get();
        return made;
    };
}

} // namespace

PlayerRig::PlayerRig(double outputRate) : PlayerRig(manualOutput(outputRate)) {}

PlayerRig::PlayerRig(OutputFactory makeOutput)
{
    // The factory lambda captures this, so the rig must outlive the player; the destructor resets
    // the player first for that reason.
    player = std::make_unique<AudioCore::Player>(
        resolver, devices,
        [this, makeOutput = std::move(makeOutput)] {
            ++outputsMade;
            return makeOutput(*this);
        },
        &clock);
    player->addEventObserver([this](const AudioCore::PlayerEvent& event) { events.append(event); });
}

PlayerRig::~PlayerRig()
{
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
    track.id = QUuid::createUuid();
    // completeBaseName drops only the last suffix: "a.b.wav" is titled "a.b".
    track.title = QFileInfo(fileName).completeBaseName();
    track.source = Track::Source::file(writeFile(dir_.path(), fileName, bytes));
    return track;
}

Track PlayerRig::wav(const QString& name, qint64 frames, double sampleRate)
{
    TestAudioFormat format;
    format.sampleRate = int(sampleRate);
    format.frames = frames;
    return fileTrack(name + ".wav", wavBytes(format));
}

Track PlayerRig::describedWav(const QString& name, qint64 frames)
{
    // Writes the file as wav does, then builds a fresh track from its path through Track::file;
    // only the path of the first track is used, and the title is set afterwards.
    Track track = Track::file(wav(name, frames).source.filePath);
    track.title = name;
    return track;
}

Track PlayerRig::missing(const QString& name)
{
    Track track;
    track.id = QUuid::createUuid();
    track.title = name;
    track.source = Track::Source::file(dir_.filePath(name + "-missing.wav"));
    return track;
}

void PlayerRig::settle()
{
    // Each round lets one hop to a worker finish and the main-thread turns queued behind it run;
    // a load and the preload it starts take a few rounds each, chains of skips more.
    for (int round = 0; round < 40; ++round) {
        // Blocks until the global pool has no running tasks, then runs posted main-thread events
        // and TestSupport's pending work; a step queued by a later phase waits for the next round.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        TestSupport::runPending();
    }
}

void PlayerRig::pump(qint64 frames)
{
    // Requires output to be set, which the default factory does; a custom factory leaves it null
    // unless it sets it.
    output->pump(frames);
    settle();
}

AudioCore::AudioGraph& PlayerRig::graph() const
{
    return *player->graph();
}

bool PlayerRig::nodeIsPlaying() const
{
    return player->graph() && player->graph()->playerNode->isPlaying();
}

std::vector<float> PlayerRig::capturedLeft() const
{
    return output ? output->capturedLeft() : std::vector<float>();
}

QList<AudioCore::PlayerEvent> PlayerRig::takeEvents()
{
    // std::exchange hands back the collected events and leaves the list empty.
    return std::exchange(events, {});
}

float counterSample(qint64 frame)
{
    // Frame 40000 gives 7232 / 32768 ≈ 0.2207; every value lies in [0, 1).
    return float(frame % 32768) / 32768.0f;
}

} // namespace AudioCoreTestSupport
