// The player of the local playback tests: a real Player on the manual-render engine with the
// file resolver, a fixed default output device and a manual clock; tracks are WAV files in a
// temporary folder. Nothing plays through a sound server.
#pragma once

#include "AudioCore/Player/Player.h"
#include "AudioCore/Track.h"
#include "LocalPlayback/LocalQueueItem.h"
#include "Support/ManualClock.h"

#include <QTemporaryDir>

#include <memory>

namespace LocalPlaybackTesting {

class LocalPlaybackRig {
public:
    LocalPlaybackRig();
    ~LocalPlaybackRig();

    // A stereo 44.1 kHz WAV of `frames` frames (a second by default) as a track.
    AudioCore::Track wav(const QString& name, qint64 frames = 44100);
    // An item for a new WAV, with a track MediaID of the same name unless `withID` is false.
    LocalPlayback::LocalQueueItem item(const QString& name, bool withID = true);

    // Lets worker opens and the resumptions they queue run.
    void settle();

    Support::ManualClock clock;
    std::unique_ptr<AudioCore::Player> player;

private:
    QTemporaryDir dir_;
};

} // namespace LocalPlaybackTesting
