// The player's state for a current track that plays while its file is still arriving: the open
// reader, the preroll of the first run, and the present feeder run with the scheduler token of
// its item. Each seek or restart starts a new run and raises feederGeneration, so that events of
// an earlier run are told apart and ignored. Main thread only.
#pragma once

#include "AudioCore/Player/GaplessScheduler.h"

#include <QtGlobal>
#include <memory>
#include <optional>

namespace AudioCore {

class ProgressiveAudioReader;
class ProgressiveFeeder;

struct ProgressiveSession {
    ProgressiveSession(std::shared_ptr<ProgressiveAudioReader> reader, qint64 prerollBytes)
        : reader(std::move(reader)), prerollBytes(prerollBytes)
    {
    }

    std::shared_ptr<ProgressiveAudioReader> reader;
    qint64 prerollBytes = 0; // of the first run
    std::shared_ptr<ProgressiveFeeder> feeder; // of the present run
    quint64 feederGeneration = 0;
    std::optional<ScheduleToken> scheduleToken; // of the present run's item
    bool hasScheduledLastBuffer = false; // the present run has queued its last buffer
};

} // namespace AudioCore
