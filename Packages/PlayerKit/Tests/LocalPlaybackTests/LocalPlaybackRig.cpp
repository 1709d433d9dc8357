/*
 * Builds the local playback rig: a real Player with the file resolver, a provider fixed on one
 * device, and a factory for manual-render outputs that all share the rig's clock. Helpers write
 * WAV tracks into the rig's temporary folder and wrap them as queue items. settle drains the
 * global thread pool, Qt events and pending tasks. The destructor resets the player before
 * settling, so work its teardown leaves behind runs while the clock and the folder still exist.
 */
#include "LocalPlaybackRig.h"

#include "AudioCore/Output/ManualRenderOutput.h"
#include "AudioCore/Output/OutputDeviceProvider.h"
#include "AudioCore/TrackResolver.h"
#include "AudioCoreTestSupport/AudioTestFiles.h"
#include "TestSupport/RunTask.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace LocalPlaybackTesting {

namespace {

// One default device that never changes.
class FixedOutputDevices : public AudioCore::OutputDeviceProvider {
public:
    std::optional<quint32> defaultOutputDevice() override { return 1; }
    // Returns a channel that buffers only the newest value and keeps its sender in sender_,
    // replacing any earlier one. Nothing is ever sent on it, so the default device never changes.
    Support::Channel<quint32> defaultOutputDeviceChanges() override
    {
        auto [channel, sender] = Support::Channel<quint32>::make(Support::ChannelBuffering::newest(1));
        sender_ = sender;
        return std::move(channel);
    }
    std::optional<quint32> boundDevice(const AudioCore::OutputNode&) override { return std::nullopt; }
    void bind(quint32, AudioCore::OutputNode&) override {}
    std::optional<AudioCore::OutputDeviceDescription> describe(quint32) override { return std::nullopt; }

private:
    std::optional<Support::ChannelSender<quint32>> sender_;
};

} // namespace

LocalPlaybackRig::LocalPlaybackRig()
{
    // The output factory captures this, so every output the player creates runs on the rig's
    // clock. The clock is declared before the player and is therefore built first.
    player = std::make_unique<AudioCore::Player>(
        std::make_shared<AudioCore::FileTrackResolver>(), std::make_shared<FixedOutputDevices>(),
        [this] { return std::make_unique<AudioCore::ManualRenderOutput>(clock); }, &clock);
}

LocalPlaybackRig::~LocalPlaybackRig()
{
    // The player is reset first so that the tasks and events its teardown posts are run by settle
    // before the members are destroyed.
    player.reset();
    settle();
}

AudioCore::Track LocalPlaybackRig::wav(const QString& name, qint64 frames)
{
    AudioCoreTestSupport::TestAudioFormat format;
    format.frames = frames;
    const QString path = AudioCoreTestSupport::writeWav(dir_.path(), name + QStringLiteral(".wav"), format);
    AudioCore::Track track = AudioCore::Track::file(path);
    track.title = name;
    return track;
}

LocalPlayback::LocalQueueItem LocalPlaybackRig::item(const QString& name, bool withID)
{
    // The item starts without an id, and withID gives it a track MediaID named after the file.
    LocalPlayback::LocalQueueItem item{wav(name), std::nullopt};
    if (withID)
        item.id = MusicBackendKit::MediaID(MusicBackendKit::MediaKind::track, name);
    return item;
}

void LocalPlaybackRig::settle()
{
    // Several rounds are needed because each step can queue work for the others: pool work posts
    // events and tasks, and these may start more pool work. Eight is a fixed bound, not a loop
    // that runs until idle.
    for (int round = 0; round < 8; ++round) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        TestSupport::runPending();
    }
}

} // namespace LocalPlaybackTesting
