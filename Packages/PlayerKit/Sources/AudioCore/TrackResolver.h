// How the player turns a track into something it can open. Both operations run on the main
// thread's event loop and report failure by throwing; a failure that adopts SourceScopedError
// with affectsWholeSource() stops playback, any other fails only that track.
#pragma once

#include "AudioCore/ResolvedAudio.h"
#include "AudioCore/Track.h"

#include <QCoroTask>

namespace AudioCore {

class TrackResolver {
public:
    virtual ~TrackResolver() = default;

    // The local file to play for the track.
    virtual QCoro::Task<QString> localURL(Track track) = 0;

    // What the player should open. By default localURL() wrapped as a file; its failure passes
    // on unchanged.
    virtual QCoro::Task<ResolvedAudio> resolve(Track track);
};

// The resolver of local tracks: answers the track's own file path. Never fails and never looks
// at the file system; a missing file is found when the player opens it.
class FileTrackResolver : public TrackResolver {
public:
    QCoro::Task<QString> localURL(Track track) override;
    QCoro::Task<ResolvedAudio> resolve(Track track) override;
};

} // namespace AudioCore
