// The rule that decides between skipping a failed track and stopping: an error that adopts this
// interface and answers true concerns everything the player plays (the engine, the output), so
// playback stops; every other error fails only the one track.
#pragma once

namespace AudioCore {

class SourceScopedError {
public:
    virtual ~SourceScopedError() = default;
    virtual bool affectsWholeSource() const = 0;
};

} // namespace AudioCore
