// A player on the manual-render engine, with fakes only at its seams: a track resolver whose
// answers the test can hold back or fail, a scripted output device provider, and a manual clock
// for the time updates. Tracks are real WAV files in a temporary folder.
//
//   PlayerRig rig;
//   const Track a = rig.wav("a", 4410);
//   rig.player->enqueue({a});
//   rig.player->play();
//   rig.settle();                 // opens on the worker, begins, preloads
//   rig.pump(4410);               // renders through the manual output, delivers completions
#pragma once

#include "AudioCore/Output/OutputDeviceProvider.h"
#include "AudioCore/Player/Player.h"
#include "AudioCore/Player/PlayerEvent.h"
#include "AudioCore/Progressive/ProgressiveByteSource.h"
#include "AudioCore/TrackResolver.h"
#include "AudioCoreTestSupport/AudioTestFiles.h"
#include "Support/Completion.h"
#include "Support/ManualClock.h"

#include <QHash>
#include <gtest/gtest.h>
#include <ostream>
#include <QTemporaryDir>

#include <exception>
#include <memory>
#include <optional>

namespace AudioCore {
class ManualRenderOutput;
class AudioGraph;
}

namespace PlayerTesting {

using namespace AudioCore;

// Answers with each track's own file. Per-track errors, a source-wide error, a progressive
// answer, and held answers that the test releases in any order.
class FakeTrackResolver : public TrackResolver {
public:
    QHash<QUuid, std::exception_ptr> trackErrors;
    std::exception_ptr sourceError;
    std::shared_ptr<ProgressiveByteSource> progressive;
    bool holdResolves = false;
    bool holdLocalURLs = false;

    int resolveCount = 0;
    int localURLCount = 0;
    QList<Support::Completion<void>> heldResolves;
    QList<Support::Completion<void>> heldLocalURLs;

    QCoro::Task<QString> localURL(Track track) override;
    QCoro::Task<ResolvedAudio> resolve(Track track) override;

private:
    void throwIfFailing(const Track& track) const;
};

// Default device 1; ids are announced through the change stream by the test; descriptions
// present only for the ids the test adds.
class FakeOutputDevices : public OutputDeviceProvider {
public:
    std::optional<quint32> defaultDevice = 1;
    QHash<quint32, OutputDeviceDescription> descriptions;
    std::optional<Support::ChannelSender<quint32>> changes;
    int changeStreamsTaken = 0;

    std::optional<quint32> defaultOutputDevice() override { return defaultDevice; }
    Support::Channel<quint32> defaultOutputDeviceChanges() override;
    std::optional<quint32> boundDevice(const OutputNode&) override { return std::nullopt; }
    void bind(quint32, OutputNode&) override {}
    std::optional<OutputDeviceDescription> describe(quint32 device) override;
};

class PlayerRig {
public:
    static constexpr double rate = 44100;

    explicit PlayerRig(double outputRate = rate);
    ~PlayerRig();

    // A 16-bit stereo WAV holding a frame counter (frame i: (i mod 32768) / 32768).
    Track wav(const QString& name, qint64 frames, double sampleRate = rate);
    // A track whose file does not exist.
    Track missing(const QString& name);
    // Writes bytes as a file ("name.ext") and makes a track of it, titled by the name.
    Track fileTrack(const QString& fileName, const QByteArray& bytes);
    QString folder() const { return dir.path(); }

    // Lets every queued step run: worker opens, their main-thread resumptions, posted reports.
    void settle();
    // Renders frames through the manual output, then settles.
    void pump(qint64 frames);

    AudioGraph& graph() const;
    bool nodeIsPlaying() const;
    std::vector<float> capturedLeft() const;
    // Events since the last call, then forgets them.
    QList<PlayerEvent> takeEvents();

    Support::ManualClock clock;
    std::shared_ptr<FakeTrackResolver> resolver = std::make_shared<FakeTrackResolver>();
    std::shared_ptr<FakeOutputDevices> devices = std::make_shared<FakeOutputDevices>();
    ManualRenderOutput* output = nullptr;
    int outputsMade = 0;
    std::unique_ptr<Player> player;
    QList<PlayerEvent> events;

private:
    QTemporaryDir dir;
};

// The expected value of a counter WAV's frame.
float counterSample(qint64 frame);

} // namespace PlayerTesting

namespace AudioCore {
// Readable events in test failures.
void PrintTo(const PlayerEvent& event, std::ostream* out);
}

namespace PlayerTesting {

inline PlayerEvent changed(const Track& track)
{
    return PlayerEvent::trackChanged(track);
}
inline PlayerEvent changedToNone()
{
    return PlayerEvent::trackChanged(std::nullopt);
}
inline PlayerEvent state(PlaybackState value)
{
    return PlayerEvent::stateChanged(value);
}
inline PlayerEvent failed(const Track& track, const QString& message, int count, bool skipped)
{
    return PlayerEvent::failed(PlaybackFailure{track, message, count, skipped});
}
constexpr PlaybackState stopped = PlaybackState::stopped;
constexpr PlaybackState loading = PlaybackState::loading;
constexpr PlaybackState playing = PlaybackState::playing;
constexpr PlaybackState paused = PlaybackState::paused;

// The sentence AudioFile gives for the file (empty when it opens).
QString openFailure(const Track& track);

// Compares `frames` captured samples from `offset` with a counter WAV's frames from `from`;
// reports the first mismatch only.
::testing::AssertionResult holdsCounter(const std::vector<float>& captured, qint64 offset, qint64 frames,
                                        qint64 from = 0);

} // namespace PlayerTesting
