// A real player on a test engine, with fakes only at its seams: a track resolver whose answers
// the test can hold back or fail, scripted output devices, a manual clock for the time updates,
// and by default the manual-render output (a benchmark can hand in a factory of its own, e.g.
// for the null output). Tracks are real WAV files in a temporary folder; nothing plays through
// a sound server.
//
//   PlayerRig rig;
//   const Track a = rig.wav("a", 4410);
//   rig.player->enqueue({a});
//   rig.player->play();
//   rig.settle();                 // opens on the worker, begins, preloads
//   rig.pump(4410);               // renders through the manual output, delivers completions
//
// The Now Playing fakes for a bridge on the rig's player are in NowPlayingFakes.h.
#pragma once

#include "AudioCore/Player/Player.h"
#include "AudioCore/Player/PlayerEvent.h"
#include "AudioCore/Track.h"
#include "AudioCoreTestSupport/FakeOutputDevices.h"
#include "AudioCoreTestSupport/FakeTrackResolver.h"
#include "Support/ManualClock.h"

#include <QList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

namespace AudioCore {
class AudioGraph;
class ManualRenderOutput;
class OutputBackend;
}

namespace AudioCoreTestSupport {

class PlayerRig {
public:
    static constexpr double rate = 44100;

    // Makes the output the player's engine renders to; called when the player builds its graph.
    using OutputFactory = std::function<std::unique_ptr<AudioCore::OutputBackend>(PlayerRig&)>;

    // Renders through a manual output at `outputRate`, kept in `output`.
    explicit PlayerRig(double outputRate = rate);
    explicit PlayerRig(OutputFactory makeOutput);
    ~PlayerRig();

    // A 16-bit stereo WAV holding a frame counter (frame i: (i mod 32768) / 32768), as a track
    // titled by the name and carrying nothing read from the file.
    AudioCore::Track wav(const QString& name, qint64 frames, double sampleRate = rate);
    // The same file as the audio file reader describes it (duration, rate, channels), titled by
    // the name.
    AudioCore::Track describedWav(const QString& name, qint64 frames = qint64(rate));
    // A track whose file does not exist.
    AudioCore::Track missing(const QString& name);
    // Writes bytes as a file ("name.ext") and makes a track of it, titled by the name.
    AudioCore::Track fileTrack(const QString& fileName, const QByteArray& bytes);
    QString folder() const { return dir_.path(); }

    // Lets every queued step run: worker opens, their main-thread resumptions, posted reports.
    void settle();
    // Renders frames through the manual output, then settles.
    void pump(qint64 frames);

    AudioCore::AudioGraph& graph() const;
    bool nodeIsPlaying() const;
    std::vector<float> capturedLeft() const;
    // Events since the last call, then forgets them.
    QList<AudioCore::PlayerEvent> takeEvents();

    Support::ManualClock clock;
    std::shared_ptr<FakeTrackResolver> resolver = std::make_shared<FakeTrackResolver>();
    std::shared_ptr<FakeOutputDevices> devices = std::make_shared<FakeOutputDevices>();
    // The latest manual output made by the default factory.
    AudioCore::ManualRenderOutput* output = nullptr;
    int outputsMade = 0;
    std::unique_ptr<AudioCore::Player> player;
    QList<AudioCore::PlayerEvent> events;

private:
    QTemporaryDir dir_;
};

// The expected value of a counter WAV's frame.
float counterSample(qint64 frame);

} // namespace AudioCoreTestSupport
